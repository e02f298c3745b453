" Menu sources: files ending in .masm, or .asm files whose first line ends
" with the marker comment "# menuasm" (LOAD greeting 32  # menuasm): a
" comment cannot stand on a line of its own before the first instruction.
" Other .asm files stay with the other assemblers.
autocmd BufNewFile,BufRead *.masm setfiletype menuasm
autocmd BufNewFile,BufRead *.asm if getline(1) =~# '^[^#]*#\s*menuasm\>' | set filetype=menuasm | endif
