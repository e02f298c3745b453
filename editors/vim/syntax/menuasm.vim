" Syntax of menu sources, class by class as the tokeniser reads a line:
" a mnemonic is a run of capitals at the start, numbers are digits, symbols
" start with a letter or one of _ * . ^ < >, and # starts a comment to the
" end of the line. A quote is a token of its own, which no rule takes further.
if exists('b:current_syntax')
  finish
endif
syntax match menuasmComment  /#.*$/
syntax match menuasmMnemonic /^\s*\zs[A-Z]\+/
syntax match menuasmNumber   /\<[0-9]\+\>/
syntax match menuasmSymbol   /[a-z_*.^<>][a-zA-Z0-9_]*/ contains=NONE
syntax match menuasmQuote    /["']/
highlight default link menuasmComment  Comment
highlight default link menuasmMnemonic Statement
highlight default link menuasmNumber   Number
highlight default link menuasmSymbol   Identifier
highlight default link menuasmQuote    Error
setlocal commentstring=#\ %s
let b:current_syntax = 'menuasm'
