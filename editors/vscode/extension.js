// The client side of the menu assembly extension: starts asm-lsp on
// standard input and output for menu sources and hands it the settings.
// Everything the extension shows beyond highlighting comes from the server.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration('menuasm');
  const command = config.get('server.path') || 'asm-lsp';
  const flagTable = config.get('flagTable');
  const inlayHints = config.get('inlayHints') === true;
  client = new LanguageClient(
    'menuasm',
    'Menu assembly (asm-lsp)',
    { command, args: [] },
    {
      documentSelector: [
        { scheme: 'file', language: 'menuasm' },
        { scheme: 'untitled', language: 'menuasm' },
      ],
      initializationOptions: flagTable ? { flagTable, inlayHints } : { inlayHints },
      synchronize: {
        // A changed setting is sent as it is; a flag table written on disk
        // wakes the server, which then reads it again.
        configurationSection: 'menuasm',
        fileEvents: vscode.workspace.createFileSystemWatcher('**/*.csv'),
      },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
