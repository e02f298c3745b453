// The marks the page draws first after a change, from asm-lsp's server in
// its worker, are asm-list's own: for every example and every golden case
// that the playground can take (a source, with or without a flag table),
// the diagnostics the server publishes, read as the page reads them, are
// the places that asm-list's run gives, with the same messages, lines,
// columns and notes.
//
//   node --test test/diagnostics.test.mjs   (needs the wasm build)
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { before, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { Text } from "@codemirror/state";
import { places, publishedPlaces } from "../src/format.js";
import { readCase } from "./golden.mjs";

const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const wasmDir = resolve(process.env.MENUASM_WASM_DIR ?? join(root, "build/wasm/web"));
let menuasm;
let lsp;
before(async () => {
  assert.ok(existsSync(join(wasmDir, "menuasm-lsp.js")), "no wasm build: cmake --build --preset wasm");
  const load = (name) => createRequire(import.meta.url)(join(wasmDir, `${name}.js`))({ wasmBinary: readFileSync(join(wasmDir, `${name}.wasm`)) });
  [menuasm, lsp] = await Promise.all([load("menuasm"), load("menuasm-lsp")]);
});

// What the page's worker does: the table written, the source opened, then
// the diagnostics published.
function published(source, table) {
  const s = new lsp.Session();
  const send = (method, params, id) => JSON.parse(s.handle(JSON.stringify({ jsonrpc: "2.0", ...(id ? { id } : {}), method, params })));
  send("initialize", { processId: null, rootUri: "file:///playground", capabilities: { general: { positionEncodings: ["utf-16"] } } }, 1);
  send("initialized", {});
  const lists = JSON.parse(s.setTable(table));
  lists.push(...send("textDocument/didOpen", { textDocument: { uri: "file:///playground/main.asm", languageId: "menuasm", version: 1, text: source } }));
  lists.push(...JSON.parse(s.publish()));
  s.delete();
  // The editors' texts, split into lines as CodeMirror splits them.
  const docs = { "main.asm": Text.of(source.split(/\r\n?|\n/)), "flags.csv": Text.of(table.split(/\r\n?|\n/)) };
  const latest = new Map();
  for (const m of lists) if (m.method === "textDocument/publishDiagnostics") latest.set(m.params.uri, m.params.diagnostics);
  return [...latest].flatMap(([uri, list]) => publishedPlaces(uri.slice(uri.lastIndexOf("/") + 1), list, docs));
}

const order = (list) => list.map((p) => JSON.stringify([p.path, p.line ?? 1, p.column ?? 1, p.severity, p.message])).sort();

const cases = () => {
  const dir = join(root, "examples");
  const out = readdirSync(dir).filter((f) => f.endsWith(".asm")).map((f) => {
    const csv = join(dir, f.replace(/\.asm$/, ".csv"));
    return { name: f, source: readFileSync(join(dir, f), "utf8"), table: existsSync(csv) ? readFileSync(csv, "utf8") : "" };
  });
  const golden = join(root, "tests/golden");
  for (const area of readdirSync(golden, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => d.name)) {
    for (const f of readdirSync(join(golden, area)).filter((f) => f.endsWith(".txt"))) {
      const c = readCase(root, `${area}/${f}`);
      if (c.skip || c.source === undefined) continue;
      // As the page's editors hold them: text.
      const text = (bytes) => new TextDecoder().decode(bytes ?? new Uint8Array());
      out.push({ name: `${area}/${f}`, source: text(c.source), table: text(c.table) });
    }
  }
  return out;
};

// Where the two differ, and why, each known: asm-list tells a file that
// looks like bytecode at once, where the server reads it as a source; the
// server marks the source's first line when its table could not be read,
// and the source's lines that need no table, where asm-list checks no
// source; and the server names the table by the
// path it read it from. The page then marks asm-list's, a moment later.
const known = [
  (got, want) => want.some((w) => w.includes("this looks like bytecode")),
  (got, want) =>
    got.some((g) => g.includes("the flag table flags.csv could not be read")) &&
    JSON.stringify(got.filter((g) => g.startsWith('["flags.csv"'))) === JSON.stringify(want),
  (got, want) => JSON.stringify(got.map((g) => g.replaceAll("/playground/flags.csv", "flags.csv"))) === JSON.stringify(want),
];

test("the server's published diagnostics are asm-list's places", () => {
  const differ = [];
  let agreed = 0;
  for (const { name, source, table } of cases()) {
    const want = order(places(menuasm.list(source, table, 1 << 20).diagnostics));
    const got = order(published(source, table));
    if (JSON.stringify(got) === JSON.stringify(want)) agreed += want.length;
    else if (!known.some((k) => k(got, want))) differ.push({ name, got, want });
  }
  assert.ok(agreed > 100, `only ${agreed} diagnostics agreed in all the cases`);
  assert.deepEqual(differ, []);
});
