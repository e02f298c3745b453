-- Neovim's built-in client started on asm-lsp for every menu source, one
-- server per workspace root (the folder of the nearest .git or flags.csv).
-- The flag table is flags.csv beside the source unless vim.g.menuasm_flag_table
-- names one (relative to the root); vim.g.menuasm_lsp_command names the
-- server when it is not asm-lsp on PATH.
if vim.lsp == nil then
  return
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
      init_options = { flagTable = vim.g.menuasm_flag_table },
      settings = { menuasm = { flagTable = vim.g.menuasm_flag_table } },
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
