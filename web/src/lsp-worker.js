// The editors' language server off the page's thread: asm-lsp's own server,
// compiled with the rest of the toolchain (menuasm-lsp.js), in one Session.
// Each message from the page is a JSON-RPC message for the server, or
// { table } with the flag table's text; each answer is the list of messages
// the server sent back, in order. After the source is opened or changed,
// and after the table is written, the server publishes the diagnostics of
// what changed, each list with the version of the text it is of: the
// page's first marks after a keystroke, long before the whole program's
// run in the other workers.
let session = null;
// The version of each document the server has, by URI.
const versions = new Map();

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
    let text;
    if ("table" in data) text = session.setTable(data.table);
    else {
      const { method, params } = data.message;
      const opened = method === "textDocument/didOpen" || method === "textDocument/didChange";
      if (opened) versions.set(params.textDocument.uri, params.textDocument.version);
      text = session.handle(JSON.stringify(data.message));
      // A change of the table's editor is published once its text is the
      // file the source is checked against, which the page writes next.
      if (opened && !params.textDocument.uri.endsWith(".csv")) text = join(text, session.publish());
    }
    out = JSON.parse(text);
    for (const m of out) {
      if (m.method === "textDocument/publishDiagnostics") m.params.version = versions.get(m.params.uri);
    }
  } catch (e) {
    // The page's requests waiting on it are answered with the failure.
    const id = data.message?.id;
    out = id === undefined ? [] : [{ jsonrpc: "2.0", id, error: { code: -32603, message: String(e?.message ?? e) } }];
  }
  if (out.length > 0) self.postMessage(out);
};

// Two JSON arrays' texts as one.
const join = (a, b) => (a === "[]" ? b : b === "[]" ? a : `${a.slice(0, -1)},${b.slice(1)}`);
