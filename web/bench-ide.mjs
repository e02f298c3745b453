// How long the editor's features take on a 100,000-line program (menu.asm's
// five lines, 20,000 times over): asm-lsp's server in the module alone in
// Node.js (the program opened, then a keystroke and the requests the page
// makes after one: the tokens, quick fixes and inlay hints of the lines in
// view, and the folds), and the page in headless Chromium from a keystroke
// to the server's answers drawn, with the longest time the page's thread
// was held meanwhile. Needs the wasm build, `npm run build` and chromium on
// PATH; figures go in bench/README.md.
//
//   node bench-ide.mjs
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, longestHold as longest, watchThread as watch } from "./test/chromium.mjs";
import { serve } from "./test/serve.mjs";

const example = readFileSync(new URL("../examples/menu.asm", import.meta.url), "utf8");
const source = example.repeat(20000);
const ms = (t) => `${t.toFixed(1)} ms`;

{
  const dir = resolve(process.env.MENUASM_WASM_DIR ?? fileURLToPath(new URL("../build/wasm/web", import.meta.url)));
  const create = createRequire(import.meta.url)(join(dir, "menuasm-lsp.js"));
  const m = await create({ wasmBinary: readFileSync(join(dir, "menuasm-lsp.wasm")) });
  const s = new m.Session();
  let id = 0;
  const send = (method, params, notification = false) =>
    JSON.parse(s.handle(JSON.stringify({ jsonrpc: "2.0", ...(notification ? {} : { id: ++id }), method, params })));
  send("initialize", { capabilities: {}, initializationOptions: { inlayHints: true } });
  send("initialized", {}, true);
  s.setTable("");
  const uri = "file:///playground/main.asm";
  const textDocument = { uri };
  let t = performance.now();
  send("textDocument/didOpen", { textDocument: { uri, languageId: "menuasm", version: 1, text: source } }, true);
  send("textDocument/semanticTokens/range", { textDocument, range: { start: { line: 0, character: 0 }, end: { line: 40, character: 0 } } });
  console.log(`node: open and the first tokens ${ms(performance.now() - t)}`);
  for (let round = 0; round < 5; round++) {
    // A character typed in the middle of the program, then what the page asks.
    const line = 50000 + round;
    const range = { start: { line: line - 20, character: 0 }, end: { line: line + 20, character: 0 } };
    t = performance.now();
    send("textDocument/didChange", { textDocument: { uri, version: round + 2 },
      contentChanges: [{ range: { start: { line, character: 0 }, end: { line, character: 0 } }, text: " " }] }, true);
    const changed = performance.now();
    const tokens = send("textDocument/semanticTokens/range", { textDocument, range })[0].result.data.length / 5;
    const tokensAt = performance.now();
    const fixes = send("textDocument/codeAction", { textDocument, range, context: { diagnostics: [] } })[0].result.length;
    const fixesAt = performance.now();
    const hints = send("textDocument/inlayHint", { textDocument, range })[0].result.length;
    const hintsAt = performance.now();
    const folds = send("textDocument/foldingRange", { textDocument })[0].result.length;
    const done = performance.now();
    console.log(`node: keystroke ${ms(changed - t)}, tokens ${ms(tokensAt - changed)} (${tokens}), ` +
      `quick fixes ${ms(fixesAt - tokensAt)} (${fixes}), inlay hints ${ms(hintsAt - fixesAt)} (${hints}), ` +
      `folds ${ms(done - hintsAt)} (${folds}); all ${ms(done - t)}`);
  }
}

const ready = (page) => page.waitForFunction(() => document.documentElement.dataset.ide === "ready", null, { timeout: 120000 });

const server = await serve();
const browser = await launchChromium();
const page = await browser.newPage();
await page.goto(server.url);
await ready(page);
await page.click("#source .cm-content");
await page.keyboard.press("Control+A");
await page.evaluate((text) => {
  const data = new DataTransfer();
  data.setData("text/plain", text);
  document.querySelector("#source .cm-content").dispatchEvent(
    new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
}, source);
await ready(page);
await page.check("#source .cm-ide-offsets");
await ready(page);
// The caret in the middle of the program, in view.
await page.evaluate(() => {
  const view = document.querySelector("#source .cm-content").cmTile.root.view;
  const at = view.state.doc.line(50000).from;
  view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  view.focus();
});
await ready(page);
for (let round = 0; round < 5; round++) {
  await watch(page);
  const t = performance.now();
  await page.keyboard.type(round % 2 === 0 ? " " : "x");
  const typed = performance.now();
  // Its diagnostics marked and counted (from the change, on the page).
  // (A page without them has only the whole run's.)
  await page.waitForFunction(() => document.documentElement.dataset.check !== "checking", null, { timeout: 120000 });
  const [checkMs, markMs] = await page.evaluate(() => [document.documentElement.dataset.checkMs, document.documentElement.dataset.markMs]);
  await page.waitForFunction(() => document.documentElement.dataset.ideDrawn === "ready", null, { timeout: 120000 });
  const drawn = performance.now();
  await ready(page);
  const done = performance.now();
  console.log(`chromium: keystroke ${ms(typed - t)}, its diagnostics marked ${checkMs} ms from the change ` +
    `(the editor's marking ${markMs} ms), then the tokens, fixes and hints in view drawn ${ms(drawn - typed)} ` +
    `(the 60 ms pause after typing included), the folds ${ms(done - typed)} (a 300 ms pause); ` +
    `the page's thread held at most ${await longest(page)} at a time`);
}
await browser.close();
await server.close();
