// The page in a real browser: headless Chromium (the one on PATH, or
// CHROMIUM) driven by Playwright, against dist/ served on the loopback
// address. Build the page first: `npm run build`.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { hexBytes } from "./golden.mjs";
import { serve } from "./serve.mjs";

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  assert.fail("no chromium on PATH (apt-get install chromium), nor CHROMIUM set");
}

let server;
let browser;
before(async () => {
  assert.ok(existsSync(new URL("../dist/index.html", import.meta.url)), "no dist/: run npm run build");
  server = await serve();
  // Playwright starts it headless, with a new empty profile and, for every
  // user, --no-sandbox; the rest keeps it off the network.
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(fragment = "") {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
  page.on("request", (r) => r.url().startsWith(server.url) || errors.push(`request off the page: ${r.url()}`));
  await page.goto(server.url + fragment);
  await settled(page);
  return { page, errors };
}

// Until the results of the editors' present text are drawn.
function settled(page) {
  return page.waitForFunction(() => document.documentElement.dataset.state === "done");
}

// Replaces the text of an editor ("#source" or "#flags") by typing it.
async function type(page, editor, text) {
  await page.click(`${editor} .cm-content`);
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await page.keyboard.type(text);
  await settled(page);
}

// Replaces the text of an editor by a paste, for a text that typing would
// change (the editor indents a new line as the one above it).
async function paste(page, editor, text) {
  await page.click(`${editor} .cm-content`);
  await page.keyboard.press("Control+A");
  await page.evaluate(([editor, text]) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    document.querySelector(`${editor} .cm-content`).dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, [editor, text]);
  await settled(page);
}

const text = (page, id) => page.textContent(id);
// An editor's whole text, line by line (a short one is drawn whole).
const editorText = (page, editor) =>
  page.$$eval(`${editor} .cm-line`, (lines) => lines.map((l) => l.textContent).join("\n"));
// Until asm-dis's answer to the latest request is drawn.
const decoded = (page) => page.waitForFunction(() => document.documentElement.dataset.decode === "done");
const hexOf = (dump) => dump.split("\n").map((row) => row.slice(10, 59).replace(/\s+/g, " ").trim()).join(" ").trim();

describe("playground", () => {
  test("a program typed in gives asm's bytes, log and listing", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "LOAD foo 32\nMOVE bar\nHALT\n");
    assert.equal(hexOf(await text(page, "#bytes")), "00 03 03 66 6f 6f 01 20 00 06 03 62 61 72 00 07");
    assert.match(await text(page, "#bytes"), /^00000000 {2}00 03 03 66/);
    assert.match(await text(page, "#log"), /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d preprocessor done\n/);
    assert.match(await text(page, "#log"), / parsed total 16 bytes\n$/);
    assert.match(await text(page, "#listing"), /^main\.asm:2:1 +0x0008 +00 06 03 62 61 72 +MOVE/m);
    assert.match(await text(page, "#status"), /asm: 16 bytes, exit 0/);
    assert.equal(await page.isEnabled("#download"), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a mistake is marked at its line, with asm-list's diagnostic", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "LOAD foo 32\nMOVE bar\nload x\nMOVE baz 7\nHALT\n");
    assert.match(await text(page, "#diagnostics"), /^main\.asm:3:1: error: mnemonics are written in capitals: 'LOAD'\nload x\n\^\n/);
    assert.match(await text(page, "#status"), /asm: exit 1: parse error: file:3:1: unexpected token "load"/);
    assert.equal(await text(page, "#bytes"), "");
    assert.equal(await page.isEnabled("#download"), false);
    // The line of each marked range, counted from 1, and its severity.
    const marks = await page.$$eval("#source .cm-line", (lines) =>
      lines.flatMap((line, i) =>
        [...line.querySelectorAll("[class*=cm-lintRange-]")].map((r) => [i + 1, r.className, r.textContent])));
    assert.deepEqual(marks.map(([line, , word]) => [line, word]), [[3, "load"], [4, "7"]]);
    assert.match(marks[0][1], /cm-lintRange-error/);
    assert.match(marks[1][1], /cm-lintRange-warning/);
    // Fixed, the marks go.
    await type(page, "#source", "LOAD foo 32\nHALT\n");
    assert.equal(await page.$$eval("#source [class*=cm-lintRange-]", (r) => r.length), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  // asm-list counts columns in characters: after a multi-byte one (é, 🙂),
  // the table's mark is still on the field the diagnostic is about.
  test("a mistake in the flag table after a multi-byte character is marked on its field", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "CATCH x blocked 1\nHALT\n");
    await type(page, "#flags", "flag,café🙂,x9\n");
    assert.match(await text(page, "#diagnostics"), /^flags\.csv:1:12: error: flag value 'x9'/);
    const marks = await page.$$eval("#flags [class*=cm-lintRange-]", (r) => r.map((m) => m.textContent));
    assert.deepEqual(marks, ["x9"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a flag table is applied with -f, the .bin downloads, and a link gives the program back", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "CATCH x blocked 1\nHALT\n");
    assert.match(await text(page, "#status"), /asm: exit 1: parse error: file:1:17: unexpected token "1"/);
    await type(page, "#flags", "flag,blocked,9,user is blocked\n");
    assert.equal(hexOf(await text(page, "#bytes")), "00 01 01 78 01 09 01 00 07");
    assert.match(await text(page, "#log"), / translated flag blocked to 9\n/);
    assert.match(await text(page, "#listing"), /\(flag blocked = 9\)/);

    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(download.suggestedFilename(), "main.bin");
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    assert.deepEqual([...Buffer.concat(chunks)], [0, 1, 1, 0x78, 1, 9, 1, 0, 7]);

    const link = new URL(page.url());
    const shared = await open(link.hash);
    assert.equal(await editorText(shared.page, "#source"), "CATCH x blocked 1\nHALT\n");
    assert.equal(await shared.page.evaluate(() => location.hash), link.hash);
    assert.equal(await text(shared.page, "#bytes"), await text(page, "#bytes"));
    assert.equal(await editorText(shared.page, "#flags"), "flag,blocked,9,user is blocked\n");
    assert.deepEqual([...errors, ...shared.errors], []);
    await shared.page.close();
    await page.close();
  });

  test("Format lays the source out as asm-fmt does, and leaves a source it refuses as it is", async () => {
    const { page, errors } = await open();
    const format = async () => {
      await page.click("#format");
      await page.waitForFunction(() => document.documentElement.dataset.format === "done");
      await settled(page);
    };
    await paste(page, "#source", "   MOVE    bar     # go\n\n\n\nLOAD  foo   32\nHALT\n");
    const bytes = await text(page, "#bytes");
    await format();
    assert.equal(await editorText(page, "#source"), "MOVE bar  # go\n\nLOAD foo 32\nHALT\n");
    assert.equal(await text(page, "#format-note"), "formatted");
    assert.equal(await text(page, "#bytes"), bytes);
    // The link holds the formatted program.
    const shared = await open(new URL(page.url()).hash);
    assert.equal(await editorText(shared.page, "#source"), "MOVE bar  # go\n\nLOAD foo 32\nHALT\n");
    await shared.page.close();
    await format();
    assert.equal(await text(page, "#format-note"), "already formatted");

    await type(page, "#source", "MOVE  bar\nload x\n");
    await format();
    assert.equal(await text(page, "#format-note"), "main.asm:2:1: error: mnemonics are written in capitals: 'LOAD'");
    assert.equal(await editorText(page, "#source"), "MOVE  bar\nload x\n");
    // Typing again clears what asm-fmt said of the text before.
    await type(page, "#source", "HALT\n");
    assert.equal(await text(page, "#format-note"), "");
    assert.deepEqual([...errors, ...shared.errors], []);
    await page.close();
  });

  test("a .bin opened is shown as asm-dis's source, and loaded into the editor gives the same bytes", async () => {
    const { page, errors } = await open();
    await type(page, "#flags", "flag,blocked,9\n");
    const menu = Buffer.from(hexBytes(readFileSync(new URL("../../examples/menu.hex", import.meta.url), "utf8")));
    await page.setInputFiles("#bin-file", { name: "menu.bin", mimeType: "application/octet-stream", buffer: menu });
    await decoded(page);
    const source = await text(page, "#dis");
    assert.match(source, /^LOAD greeting 32 +# 0x0000 {2}00 03 08 67/);
    assert.match(source, /^DOWN account 1 my_account +# menu block of 44 bytes, HALT at 0x002c; MOUT 0x0014, INCMP 0x002e$/m);
    assert.match(await text(page, "#dis-note"), /^menu\.bin: 66 bytes, 5 lines · asm-dis exit 0/);
    assert.equal(await text(page, "#dis-messages"), "");

    // --raw decodes the same file again, the menu block as its instructions.
    await page.check("#raw");
    await decoded(page);
    assert.match(await text(page, "#dis"), /^MOUT my_account 1 +# 0x0014 /m);
    await page.uncheck("#raw");
    await decoded(page);
    assert.equal(await text(page, "#dis"), source);

    await page.click("#load-source");
    await settled(page);
    assert.equal(await editorText(page, "#source"), source);
    // The table is emptied: the decoded source's flags are numbers.
    assert.equal(await editorText(page, "#flags"), "");
    assert.equal(hexOf(await text(page, "#bytes")), [...menu].map((b) => b.toString(16).padStart(2, "0")).join(" "));
    assert.match(await text(page, "#status"), /asm: 66 bytes, exit 0/);

    // The program's own bytes, decoded: the same source again.
    await page.click("#decode-bytes");
    await decoded(page);
    assert.equal(await text(page, "#dis"), source);
    assert.match(await text(page, "#dis-note"), /^main\.bin: 66 bytes/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("bad bytes dropped on the page give the partial source and asm-dis's error; too many are refused", async () => {
    const { page, errors } = await open();
    // A drop as the browser makes it, of a file that stops inside an operand.
    await page.evaluate(() => {
      const data = new DataTransfer();
      const bytes = [0, 6, 4, ..."main".split("").map((c) => c.charCodeAt(0)), 0, 6, 9, 0x6d, 0x61, 0x69];
      data.items.add(new File([new Uint8Array(bytes)], "cut.bin"));
      const target = document.querySelector("#dis");
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    });
    await decoded(page);
    assert.equal(await text(page, "#dis"),
      "MOVE main                   # 0x0000  00 06 04 6d 61 69 6e\nMOVE                        # 0x0007  00 06\n");
    assert.equal(await text(page, "#dis-messages"),
      "cut.bin:0x0009: error: an operand of MOVE at 0x0007 runs past the end: its length byte 09 asks for 9 bytes, 3 are left\n" +
      "cut.bin: note: the source printed is partial: it writes the first 9 of 13 bytes\n");
    assert.match(await text(page, "#dis-note"), /^cut\.bin: 13 bytes, 2 lines · asm-dis exit 1$/);

    // A file too large for the page is refused, and says so; the source of
    // the file before it goes.
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array((16 << 20) + 1)], "huge.bin"));
      document.querySelector("#bytes").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await decoded(page);
    assert.equal(await text(page, "#dis-note"),
      "huge.bin: 16777217 bytes, more than the 16 MiB the page decodes; asm-dis has no such limit");
    assert.equal(await text(page, "#dis"), "");
    assert.equal(await page.isEnabled("#load-source"), false);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
