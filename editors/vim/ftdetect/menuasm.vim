" Menu sources: files ending in .masm, or any file whose first line is the
" marker comment "# menuasm". Plain .asm stays with the other assemblers.
autocmd BufNewFile,BufRead *.masm setfiletype menuasm
autocmd BufNewFile,BufRead *.asm if getline(1) =~# '^#\s*menuasm\>' | set filetype=menuasm | endif
