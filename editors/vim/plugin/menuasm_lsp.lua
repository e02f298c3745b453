-- Neovim's built-in client started on asm-lsp for every menu source. The
-- flag table is flags.csv beside the source unless vim.g.menuasm_flag_table
-- names one (relative to the workspace root: the folder of the nearest
-- .git or flags.csv).
if vim.lsp == nil then
  return
end
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'menuasm',
  callback = function(args)
    local path = vim.api.nvim_buf_get_name(args.buf)
    local marker = vim.fs and vim.fs.find({ '.git', 'flags.csv' }, { upward = true, path = path })[1]
    local root = marker and vim.fn.fnamemodify(marker, ':h') or vim.fn.fnamemodify(path, ':h')
    local settings = { menuasm = { flagTable = vim.g.menuasm_flag_table } }
    local id = vim.lsp.start_client({
      name = 'asm-lsp',
      cmd = { vim.g.menuasm_lsp_command or 'asm-lsp' },
      root_dir = root,
      init_options = { flagTable = vim.g.menuasm_flag_table },
      settings = settings,
    })
    if id then
      vim.lsp.buf_attach_client(args.buf, id)
    end
  end,
})
