" Syntax of menu sources, token by token as the assembler's scanner reads a
" line: a run of capitals (a mnemonic, a menu entry, or neither), a number
" (octal when it has more than one digit and starts with 0), a symbol (a
" letter or one of _ * . ^ < >, then letters, digits and _), # and the rest
" of the line as a comment, a quote, and any other byte as invalid. Where
" two items match at one column the later one wins, so the named mnemonics
" come after the run of capitals that they are. Checked against the scanner
" by tests/editors/neovim_test.lua.
if exists('b:current_syntax')
  finish
endif
syntax match menuasmSymbol   /[a-z_*.^<>][a-zA-Z0-9_]*/
syntax match menuasmCapitals /[A-Z]\+/
syntax match menuasmMnemonic /\%(NOOP\|CATCH\|CROAK\|LOAD\|RELOAD\|MAP\|MOVE\|HALT\|INCMP\|MSINK\|MOUT\|MNEXT\|MPREV\)\u\@!/
syntax match menuasmMenu     /\%(DOWN\|UP\|NEXT\|PREVIOUS\)\u\@!/
syntax match menuasmNumber   /[0-9]\+/
syntax match menuasmOctal    /0[0-9]\+/
syntax match menuasmQuote    /["']/
syntax match menuasmInvalid  /[^A-Za-z0-9_*.^<>#"' \t]/
syntax match menuasmComment  /#.*$/
highlight default link menuasmComment  Comment
highlight default link menuasmMnemonic Statement
highlight default link menuasmMenu     Keyword
highlight default link menuasmCapitals Error
highlight default link menuasmNumber   Number
highlight default link menuasmOctal    Number
highlight default link menuasmSymbol   Identifier
highlight default link menuasmQuote    Error
highlight default link menuasmInvalid  Error
setlocal commentstring=#\ %s
let b:current_syntax = 'menuasm'
