// How long the playground takes on a 100,000-line program (menu.asm's five
// lines, indented, 20,000 times over): the module alone in Node.js, and the page in
// headless Chromium from the end of the paste to the results drawn, from a
// keystroke in it to its results drawn, and
// from a click on Format to the formatted text's results drawn, and from
// opening the program's .bin to asm-dis's source drawn, and from Load to the
// decoded source's results drawn, with the longest time the page's thread
// was held meanwhile. Needs the wasm
// build, `npm run build` and chromium on PATH; figures go in bench/README.md.
//
//   node bench.mjs
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, longestHold as longest, watchThread as watch } from "./test/chromium.mjs";
import { serve } from "./test/serve.mjs";

const example = readFileSync(new URL("../examples/menu.asm", import.meta.url), "utf8");
// Each line indented by two blanks, which asm-fmt takes out: Format then
// changes every line.
const source = example.replace(/^(?=.)/gm, "  ").repeat(20000);
const ms = (t) => `${t.toFixed(0)} ms`;
let bin;

{
  // The wasm build's own files: dist/ is inside this ES module package.
  const dir = resolve(process.env.MENUASM_WASM_DIR ?? fileURLToPath(new URL("../build/wasm/web", import.meta.url)));
  const createMenuasm = createRequire(import.meta.url)(join(dir, "menuasm.js"));
  const m = await createMenuasm({ wasmBinary: readFileSync(join(dir, "menuasm.wasm")) });
  for (let round = 0; round < 3; round++) {
    let t = performance.now();
    const asm = m.check(source, "");
    const checkMs = performance.now() - t;
    t = performance.now();
    const formatted = m.format(source);
    const formatMs = performance.now() - t;
    t = performance.now();
    const decoded = m.disassemble(asm.bytes, { name: "big.bin" });
    const disMs = performance.now() - t;
    t = performance.now();
    const raw = m.disassemble(asm.bytes, { name: "big.bin", raw: true });
    const rawMs = performance.now() - t;
    t = performance.now();
    m.assemble(source, "", 1000);
    const asmMs = performance.now() - t;
    t = performance.now();
    m.list(source, "", 1000);
    const listMs = performance.now() - t;
    bin = asm.bytes;
    console.log(`node: assemble ${ms(asmMs)} and list ${ms(listMs)}, as the page's two workers call them; ` +
      `check ${ms(checkMs)} (${asm.bytes.length} bytes, ${asm.log.length} log chars, ` +
      `${asm.listing.length} listing chars), format ${ms(formatMs)} ` +
      `(status ${formatted.status}), disassemble ${ms(disMs)} (${decoded.text.length} chars, ` +
      `status ${decoded.status}), --raw ${ms(rawMs)}`);
  }
}


const server = await serve();
const browser = await launchChromium();
const page = await browser.newPage();
await page.goto(server.url);
await page.waitForFunction(() => document.documentElement.dataset.state === "done");
for (let round = 0; round < 3; round++) {
  await page.click("#source .cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.waitForFunction(() => document.documentElement.dataset.state === "done");
  const t = performance.now();
  // A paste, as an author would bring a long program in (typing it through
  // the browser's input events would take minutes).
  const inEditor = await page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    const started = performance.now();
    document.querySelector("#source .cm-content").dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    return performance.now() - started;
  }, source);
  const pasted = performance.now();
  await watch(page);
  await page.waitForFunction(() => document.documentElement.dataset.state === "done", null, { timeout: 120000 });
  const done = performance.now();
  const status = await page.textContent("#status");
  console.log(`chromium: paste ${ms(pasted - t)} (the editor's share ${ms(inEditor)}), then results in ${ms(done - pasted)} ` +
    `(status: ${status}); the page's thread held at most ${await longest(page)} at a time meanwhile`);

  // A keystroke in the middle of it, to its results drawn (after the pause
  // that typing waits).
  await page.click("#source .cm-content");
  await page.keyboard.press("Control+Home");
  // Once the editor's server has taken the pasted text in (0.6 s for the
  // 100,000 lines, with the other two workers' run).
  await page.waitForFunction(() => document.documentElement.dataset.ide === "ready", null, { timeout: 120000 });
  await watch(page);
  const key = performance.now();
  await page.keyboard.type("X");
  // The re-check: the server's diagnostics marked and counted (a page
  // without them has only the whole run's).
  await page.waitForFunction(() => document.documentElement.dataset.check !== "checking", null, { timeout: 120000 });
  const checked = performance.now();
  const checkStatus = await page.textContent("#status");
  const [checkMs, markMs] = await page.evaluate(() => [document.documentElement.dataset.checkMs, document.documentElement.dataset.markMs]);
  await page.waitForFunction(() => document.documentElement.dataset.state === "done", null, { timeout: 120000 });
  const keyed = performance.now();
  const worker = await page.evaluate(() => document.documentElement.dataset.took);
  console.log(`chromium: a keystroke to its diagnostics marked ${ms(checked - key)} (on the page, from the change ` +
    `to the marks: ${checkMs} ms, of which the editor's marking ${markMs} ms; status: ${checkStatus}), ` +
    `to its results ${ms(keyed - key)} (${await page.textContent("#status")}; the worker ${worker} ms, ` +
    `the pause 150 ms); the page's thread held at most ${await longest(page)} at a time meanwhile`);
  await page.keyboard.press("Backspace");
  await page.waitForFunction(() => document.documentElement.dataset.state === "done", null, { timeout: 120000 });

  // Format, which changes every line; then the formatted program is
  // assembled and listed. The next round pastes the indented one again.
  await watch(page);
  const clicked = performance.now();
  await page.click("#format");
  await page.waitForFunction(() => document.documentElement.dataset.format === "done", null, { timeout: 120000 });
  const formatted = performance.now();
  await page.waitForFunction(() => document.documentElement.dataset.state === "done", null, { timeout: 120000 });
  const relisted = performance.now();
  console.log(`chromium: Format to the formatted text ${ms(formatted - clicked)} ` +
    `(${await page.textContent("#format-note")}), then its results in ${ms(relisted - formatted)}; ` +
    `the page's thread held at most ${await longest(page)} at a time meanwhile`);
}

// The program's .bin opened in the decoder, then its source loaded into the
// editor (emptied first, so that Load changes it) and assembled again.
// Playwright hands the file to the page's input through the page's thread;
// the hold is measured from the file's arrival on.
for (let round = 0; round < 3; round++) {
  await page.click("#source .cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.waitForFunction(() => document.documentElement.dataset.state === "done");
  await page.evaluate(() => {
    document.querySelector("#bin-file").addEventListener("change", () => (window.opened = performance.now()), { once: true });
  });
  await page.setInputFiles("#bin-file", { name: "big.bin", mimeType: "application/octet-stream", buffer: Buffer.from(bin) });
  await watch(page);
  await page.waitForFunction(() => document.documentElement.dataset.decode === "done", null, { timeout: 120000 });
  const opened = await page.evaluate(() => performance.now() - window.opened);
  const decodeHeld = await longest(page);
  const note = await page.textContent("#dis-note");
  await watch(page);
  const t = performance.now();
  await page.click("#load-source");
  const loaded = performance.now();
  await page.waitForFunction(() => document.documentElement.dataset.state === "done", null, { timeout: 120000 });
  const done = performance.now();
  console.log(`chromium: .bin opened to asm-dis's source shown ${ms(opened)} (${note}), the page's thread held ` +
    `at most ${decodeHeld}; Load ${ms(loaded - t)}, then its results in ${ms(done - loaded)} ` +
    `(${await page.textContent("#status")}), the page's thread held at most ${await longest(page)} at a time`);
}
await browser.close();
await server.close();
