-- Neovim's built-in client started on asm-lsp for every menu source, one
-- server per workspace root (the folder of the nearest .git or flags.csv).
-- The flag table is flags.csv beside the source unless vim.g.menuasm_flag_table
-- names one (relative to the root); vim.g.menuasm_lsp_command names the
-- server when it is not asm-lsp on PATH; vim.g.menuasm_inlay_hints = true
-- asks for the inlay hints (Neovim 0.10 shows them with vim.lsp.inlay_hint).
--
-- On a Neovim without its own LSP keys, a menu source gets the usual ones,
-- each only where the buffer has no mapping yet and vim.g.menuasm_no_maps
-- is unset: K hover (before 0.10), grn rename, gra code action, grr
-- references, gO outline and CTRL-S signature help in Insert mode (before
-- 0.11). CTRL-] and omni completion go through the server where unset.
if vim.lsp == nil then
  return
end

local function map(buf, mode, lhs, rhs, since)
  if vim.fn.has(since) == 1 or vim.g.menuasm_no_maps then
    return
  end
  if vim.fn.maparg(lhs, mode) ~= '' then
    return
  end
  vim.keymap.set(mode, lhs, rhs, { buffer = buf, silent = true })
end

local function attached(_, buf)
  map(buf, 'n', 'K', vim.lsp.buf.hover, 'nvim-0.10')
  map(buf, 'n', 'grn', vim.lsp.buf.rename, 'nvim-0.11')
  map(buf, 'n', 'gra', vim.lsp.buf.code_action, 'nvim-0.11')
  map(buf, 'n', 'grr', vim.lsp.buf.references, 'nvim-0.11')
  map(buf, 'n', 'gO', vim.lsp.buf.document_symbol, 'nvim-0.11')
  map(buf, 'i', '<C-s>', vim.lsp.buf.signature_help, 'nvim-0.11')
  if vim.bo[buf].tagfunc == '' then
    vim.bo[buf].tagfunc = 'v:lua.vim.lsp.tagfunc'
  end
  if vim.bo[buf].omnifunc == '' then
    vim.bo[buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end
end
local started = {} -- root -> client id, where Neovim has no vim.lsp.start
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'menuasm',
  callback = function(args)
    local path = vim.api.nvim_buf_get_name(args.buf)
    local root = vim.fn.getcwd() -- for a buffer with no file
    if path ~= '' then
      local marker = vim.fs and vim.fs.find({ '.git', 'flags.csv' }, { upward = true, path = vim.fn.fnamemodify(path, ':h') })[1]
      root = vim.fn.fnamemodify(marker or path, ':h')
    end
    local config = {
      name = 'asm-lsp',
      cmd = { vim.g.menuasm_lsp_command or 'asm-lsp' },
      root_dir = root,
      init_options = { flagTable = vim.g.menuasm_flag_table, inlayHints = vim.g.menuasm_inlay_hints == true },
      settings = { menuasm = { flagTable = vim.g.menuasm_flag_table, inlayHints = vim.g.menuasm_inlay_hints == true } },
      on_attach = attached,
    }
    if vim.lsp.start then
      vim.lsp.start(config, { bufnr = args.buf })
      return
    end
    local id = started[root]
    local running = id and vim.lsp.get_client_by_id(id)
    if not running or running.is_stopped() then
      id = vim.lsp.start_client(config)
      started[root] = id
    end
    if id then
      vim.lsp.buf_attach_client(args.buf, id)
    end
  end,
})
