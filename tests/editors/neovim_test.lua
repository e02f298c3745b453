-- asm-lsp driven by a real Neovim through the package in editors/vim: the
-- file-type rule picks the menu sources, the plugin starts the server, and
-- each answer the editor gets is checked as a user would see it. Run by
-- neovim.cmake in a fresh folder MENUASM_WORK; exits 0 when every check
-- holds, 1 at the first that does not, 2 when the editor waited too long.
--
--   MENUASM_WORK=dir nvim --headless --clean --cmd 'set rtp^=editors/vim' \
--     --cmd "let g:menuasm_lsp_command='asm-lsp'" -c 'luafile neovim_test.lua'
local work = assert(os.getenv('MENUASM_WORK'), 'MENUASM_WORK names the test folder')
local WAIT = 20000 -- ms for any one answer

local function say(text)
  io.stdout:write(text .. '\n')
end

local function quit(status)
  -- Neovim stops its clients on the way out (shutdown, then exit).
  vim.cmd((status == 0 and 'qall!') or ('cquit ' .. status))
end

vim.defer_fn(function()
  say('timed out: the editor waited more than two minutes')
  quit(2)
end, 120000)

local function write(name, text)
  local f = assert(io.open(work .. '/' .. name, 'wb'))
  f:write(text)
  f:close()
end

local function expect(what, got, want)
  if got ~= want then
    error(string.format('%s: got %s, want %s', what, vim.inspect(got), vim.inspect(want)), 0)
  end
  say('ok: ' .. what)
end

local function contains(what, text, part)
  if type(text) ~= 'string' or not text:find(part, 1, true) then
    error(string.format('%s: %s does not contain %q', what, vim.inspect(text), part), 0)
  end
  say('ok: ' .. what)
end

local function waitFor(what, condition)
  if not vim.wait(WAIT, condition, 20) then
    error(what .. ': not within ' .. WAIT .. ' ms', 0)
  end
end

local function client(buf)
  local found
  waitFor('the client attaches', function()
    local attached = vim.lsp.get_clients and vim.lsp.get_clients({ bufnr = buf })
      or vim.lsp.buf_get_clients(buf)
    for _, c in pairs(attached) do
      if c.name == 'asm-lsp' and c.initialized then
        found = c
        return true
      end
    end
    return false
  end)
  return found
end

-- The one answer of asm-lsp to `method`; its error fails the test.
local function request(buf, method, params)
  local answers, err = vim.lsp.buf_request_sync(buf, method, params, WAIT)
  if not answers then
    error(method .. ': ' .. tostring(err), 0)
  end
  for _, answer in pairs(answers) do
    if answer.err then
      error(method .. ': ' .. vim.inspect(answer.err), 0)
    end
    return answer.result
  end
  error(method .. ': no answer', 0)
end

-- The request's position: line and character (0-based; the lines here are
-- ASCII, so every encoding counts the same).
local function at(buf, line, character)
  return {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    position = { line = line, character = character },
  }
end

local function diagnostics(buf)
  local out = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(out, string.format('%d:%d %s', d.lnum, d.col, d.message))
  end
  table.sort(out)
  return table.concat(out, '\n')
end

-- The syntax file against the assembler's scanner: the class of each byte
-- of each line that token-classes read (MENUASM_CLASSES).
local GROUPS = {
  menuasmComment = 'comment', menuasmMnemonic = 'mnemonic', menuasmMenu = 'menu',
  menuasmCapitals = 'capitals', menuasmNumber = 'number', menuasmOctal = 'octal',
  menuasmSymbol = 'symbol', menuasmQuote = 'quote', menuasmInvalid = 'invalid',
}
local function checkSyntax()
  local f = assert(io.open(assert(os.getenv('MENUASM_CLASSES')), 'rb'))
  local lines = vim.fn.json_decode(f:read('*a')).lines
  f:close()
  vim.cmd('enew')
  vim.bo.filetype = 'menuasm'
  local texts = {}
  for _, line in ipairs(lines) do
    table.insert(texts, line.text)
  end
  vim.api.nvim_buf_set_lines(0, 0, -1, true, texts)
  vim.cmd('syntax sync fromstart')
  local differ = 0
  for n, line in ipairs(lines) do
    for _, token in ipairs(line.asm) do
      local name, from, to = token[1], token[2], token[3]
      for col = from + 1, to do
        local group = vim.fn.synIDattr(vim.fn.synID(n, col, 1), 'name')
        local got = GROUPS[group] or 'blank'
        if got ~= name then
          say(string.format('%q byte %d: the syntax says %s, the assembler %s', line.text, col - 1, got, name))
          differ = differ + 1
          break
        end
      end
    end
  end
  expect(string.format('the syntax reads %d lines as the scanner', #lines), differ, 0)
  vim.cmd('bwipeout!')
end

local function run()
  checkSyntax()
  write('flags.csv', 'flag,blocked,9,the user is blocked\n')
  write('main.masm', table.concat({
    'LOAD greeting 32',
    'load foo',
    'CATCH locked blocked 1',
    'CROAK nothing 1',
    'DOWN a 1 to_a',
    'MOVE   main   # go',
    'HALT',
    '',
  }, '\n'))
  write('marked.asm', 'LOAD greeting 32  # menuasm\nHALT\n')
  write('other.asm', 'mov ax, 1 ; another assembler\n')

  -- Which files are menu sources.
  vim.cmd('edit ' .. work .. '/other.asm')
  expect('an .asm file without the marker keeps its own type', vim.bo.filetype ~= 'menuasm', true)
  vim.cmd('edit ' .. work .. '/marked.asm')
  expect('an .asm file marked on its first line is a menu source', vim.bo.filetype, 'menuasm')
  local marked = vim.api.nvim_get_current_buf()
  vim.cmd('edit ' .. work .. '/main.masm')
  expect('a .masm file is a menu source', vim.bo.filetype, 'menuasm')
  expect('the comment setting', vim.bo.commentstring, '# %s')
  local buf = vim.api.nvim_get_current_buf()
  local c = client(buf)
  expect('one server for the sources of one folder', client(marked).id, c.id)
  expect('the server says it formats', (c.server_capabilities or {}).documentFormattingProvider, true)

  -- The mistakes, each at its token.
  waitFor('the diagnostics', function()
    return #vim.diagnostic.get(buf) >= 2
  end)
  expect('the diagnostics', diagnostics(buf), table.concat({
    "1:0 mnemonics are written in capitals: 'LOAD'",
    "3:6 unknown flag 'nothing': the table " .. work .. '/flags.csv has no such name',
  }, '\n'))
  local severities = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    severities[d.lnum] = d.severity
  end
  expect('an error is an error', severities[1], vim.diagnostic.severity.ERROR)

  -- Hovers: a line's bytes, a flag's record.
  local hover = request(buf, 'textDocument/hover', at(buf, 0, 2))
  contains('the hover of a line shows its bytes', hover and hover.contents.value, '00 03 08 67 72 65 65 74 69 6e 67 01')
  hover = request(buf, 'textDocument/hover', at(buf, 2, 15))
  expect('the hover of a flag name', hover and hover.contents.value, 'flag `blocked` = 9 — the user is blocked')

  -- Completions: mnemonics at the start of a line, flags and symbols after.
  local labels = function(result)
    local out = {}
    for _, item in ipairs(result.items or result) do
      out[item.label] = item.detail or ''
    end
    return out
  end
  local start = labels(request(buf, 'textDocument/completion', at(buf, 4, 0)))
  expect('a mnemonic is offered', start.MOVE, 'opcode 6')
  expect('a menu entry is offered', start.DOWN, 'menu entry')
  local operand = labels(request(buf, 'textDocument/completion', at(buf, 3, 6)))
  expect('a flag is offered with its number', operand.blocked, 'flag 9')
  expect('in a flag slot, only flags', operand.greeting, nil)
  operand = labels(request(buf, 'textDocument/completion', at(buf, 0, 5)))
  expect('a symbol of the file is offered', operand.greeting, 'symbol')
  expect('a flag too, outside its slot', operand.blocked, 'flag 9')
  expect('no word of a line in error', operand.nothing, nil)

  -- Go to definition on a flag name: its record in the table.
  local definition = request(buf, 'textDocument/definition', at(buf, 2, 14))
  if definition and definition[1] then
    definition = definition[1]
  end
  -- The file the editor opens: URIs may quote a + or not.
  expect('the definition is in the table', definition and vim.uri_to_fname(definition.uri), work .. '/flags.csv')
  expect('on the name in its record', vim.inspect(definition.range.start), vim.inspect({ character = 5, line = 0 }))

  -- A source that does not read is not formatted.
  local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, options = { tabSize = 8, insertSpaces = true } }
  local edits = request(buf, 'textDocument/formatting', params)
  expect('a source with a syntax error gets no edits', edits == nil or #edits == 0, true)

  -- The user mends the two lines; the diagnostics follow.
  vim.api.nvim_buf_set_text(buf, 1, 0, 1, 4, { 'LOAD' })
  vim.api.nvim_buf_set_text(buf, 3, 6, 3, 13, { 'blocked' })
  waitFor('the mended diagnostics', function()
    return #vim.diagnostic.get(buf) == 0
  end)
  say('ok: the mistakes are gone from the diagnostics')
  hover = request(buf, 'textDocument/hover', at(buf, 3, 8))
  expect('the hover follows the edit', hover and hover.contents.value, 'flag `blocked` = 9 — the user is blocked')

  -- Now it is formatted, in asm-fmt's layout.
  edits = request(buf, 'textDocument/formatting', params)
  expect('the formatting is one edit', edits and #edits, 1)
  vim.lsp.util.apply_text_edits(edits, buf, c.offset_encoding or 'utf-16')
  expect('the formatted source', table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, true), '\n'), table.concat({
    'LOAD greeting 32',
    'LOAD foo',
    'CATCH locked blocked 1',
    'CROAK blocked 1',
    'DOWN a 1 to_a',
    'MOVE main  # go',
    'HALT',
  }, '\n'))
  edits = request(buf, 'textDocument/formatting', params)
  expect('formatted twice, nothing changes', edits == nil or #edits == 0, true)

  -- Document symbols: the menu batch with its entry, and the MOVE target.
  local symbols = request(buf, 'textDocument/documentSymbol', { textDocument = { uri = vim.uri_from_bufnr(buf) } })
  expect('a batch and a node', symbols and #symbols, 2)
  expect('the batch before any MOVE', symbols[1].name, 'menu')
  expect('its entry', symbols[1].children[1].name, '1: to_a')
  expect('the MOVE target', symbols[2].name, 'main')

  -- The table broken and mended on disk, the source untouched: this client
  -- does not watch files, so the server looks at the table by itself.
  write('flags.csv', 'flag,blocked,9\nflag,a"b,9\n')
  waitFor('the broken table', function()
    return #vim.diagnostic.get(buf) == 1
  end)
  expect('one diagnostic says why the table could not be read', diagnostics(buf),
    '0:0 the flag table flags.csv could not be read: line 2, column 7: '
      .. 'a double quote can only open a field that it begins')
  write('flags.csv', 'flag,blocked,9\n')
  waitFor('the mended table', function()
    return #vim.diagnostic.get(buf) == 0
  end)
  say('ok: the mended table clears it')
  -- A quick fix, applied as the editor applies it.
  vim.api.nvim_buf_set_text(buf, 1, 0, 1, 4, { 'LAOD' })
  waitFor('the misspelling', function()
    return #vim.diagnostic.get(buf) == 1
  end)
  local actions = request(buf, 'textDocument/codeAction', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = 0 } },
    context = { diagnostics = {} },
  })
  expect('one fix', actions and #actions, 1)
  expect('the fix is the one meant', actions[1].isPreferred, true)
  expect('its title', actions[1].title, "Write 'LOAD'")
  vim.lsp.util.apply_workspace_edit(actions[1].edit, c.offset_encoding or 'utf-16')
  expect('the fixed line', vim.api.nvim_buf_get_lines(buf, 1, 2, true)[1], 'LOAD foo')
  waitFor('the fix mends the diagnostic', function()
    return #vim.diagnostic.get(buf) == 0
  end)

  -- A flag name: its uses and its record, then a rename in the source and the table.
  local refs = request(buf, 'textDocument/references', vim.tbl_extend('force', at(buf, 2, 14), {
    context = { includeDeclaration = true },
  }))
  expect('the flag in two lines and the table', refs and #refs, 3)
  local marks = request(buf, 'textDocument/documentHighlight', at(buf, 3, 8))
  expect('its uses in this source', marks and #marks, 2)
  local renaming = vim.tbl_extend('force', at(buf, 2, 14), { newName = 'frozen' })
  local refused = vim.lsp.buf_request_sync(buf, 'textDocument/rename',
    vim.tbl_extend('force', renaming, { newName = 'Frozen' }), WAIT)
  local _, answer = next(refused)
  local why = answer.err or answer.error -- 0.7 names it error
  contains('a name the grammar reads otherwise is refused', why and why.message, 'capital letter')
  vim.lsp.util.apply_workspace_edit(request(buf, 'textDocument/rename', renaming), c.offset_encoding or 'utf-16')
  expect('renamed in CATCH', vim.api.nvim_buf_get_lines(buf, 2, 3, true)[1], 'CATCH locked frozen 1')
  expect('renamed in CROAK', vim.api.nvim_buf_get_lines(buf, 3, 4, true)[1], 'CROAK frozen 1')
  local tableBuf = vim.fn.bufnr(work .. '/flags.csv')
  expect('renamed in the table', vim.api.nvim_buf_get_lines(tableBuf, 0, 1, true)[1],
    'flag,frozen,9')
  vim.cmd('wall')
  request(buf, 'textDocument/hover', at(buf, 0, 0))
  waitFor('the saved table knows the new name', function()
    return #vim.diagnostic.get(buf) == 0
  end)
  say('ok: the source reads with the renamed table')

  -- Hovers that explain, signature help, and the keys the plugin maps.
  hover = request(buf, 'textDocument/hover', at(buf, 0, 1))
  contains('a mnemonic tells its encoding', hover and hover.contents.value, '**LOAD**: opcode 3, then symbol `greeting`')
  hover = request(buf, 'textDocument/hover', at(buf, 4, 1))
  contains('a menu entry shows the menu', hover and hover.contents.value, 'menu:\n- `1` to_a → down to a')
  contains('and its block as lines', hover and hover.contents.value, '`INCMP a 1`')
  local help = request(buf, 'textDocument/signatureHelp', at(buf, 1, 8))
  expect('the operands being written', help and help.signatures[1].label, 'LOAD symbol')
  if vim.fn.has('nvim-0.11') == 0 then
    expect('rename on grn', vim.fn.maparg('grn', 'n') ~= '', true)
  end
end

local ok, problem = pcall(run)
if ok then
  say('neovim: every check holds')
  quit(0)
else
  say('FAILED: ' .. tostring(problem))
  quit(1)
end
