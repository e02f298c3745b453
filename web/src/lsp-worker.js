// The editors' language server off the page's thread: asm-lsp's own server,
// compiled with the rest of the toolchain (menuasm-lsp.js), in one Session.
// Each message from the page is a JSON-RPC message for the server, or
// { table } with the flag table's text; each answer is the list of messages
// the server sent back, in order. The page does its own asm-list run for
// the marks in the editors, so the diagnostics the server publishes are
// left out.
let session = null;

async function start() {
  // The script defines createMenuasmLsp, which fetches menuasm-lsp.wasm from beside it.
  importScripts("menuasm-lsp.js");
  const m = await createMenuasmLsp();
  session = new m.Session();
}
const ready = start();

self.onmessage = async ({ data }) => {
  let out;
  try {
    await ready;
    const text = "table" in data ? session.setTable(data.table) : session.handle(JSON.stringify(data.message));
    out = JSON.parse(text).filter((m) => m.method !== "textDocument/publishDiagnostics");
  } catch (e) {
    // The page's requests waiting on it are answered with the failure.
    const id = data.message?.id;
    out = id === undefined ? [] : [{ jsonrpc: "2.0", id, error: { code: -32603, message: String(e?.message ?? e) } }];
  }
  if (out.length > 0) self.postMessage(out);
};
