// The page in a real browser: headless Chromium (the one on PATH, or
// CHROMIUM) driven by Playwright, against dist/ served on the loopback
// address. Build the page first: `npm run build`.
import { existsSync, readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { launchChromium } from "./chromium.mjs";
import { hexBytes } from "./golden.mjs";
import { serve } from "./serve.mjs";

let server;
let browser;
before(async () => {
  assert.ok(existsSync(new URL("../dist/index.html", import.meta.url)), "no dist/: run npm run build");
  server = await serve();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(fragment = "", options = {}) {
  const page = await browser.newPage(options);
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
    assert.match(await text(page, "#status"), /^asm: 16 bytes, exit 0 · asm-list: no problems · \d+ ms$/);
    assert.equal(await text(page, "#diagnostics"), "no problems");
    assert.equal(await page.isEnabled("#download"), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a mistake is marked at its line, with asm-list's diagnostic", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "LOAD foo 32\nMOVE bar\nload x\nMOVE baz 7\nHALT\n");
    assert.match(await text(page, "#diagnostics"), /^main\.asm:3:1: error: mnemonics are written in capitals: 'LOAD'\nload x\n\^\n/);
    // The status says what went wrong in asm-list's words.
    assert.match(await text(page, "#status"),
      /^asm: exit 1 · main\.asm:3:1: error: mnemonics are written in capitals: 'LOAD' · asm-list: 1 error, 1 warning · \d+ ms$/);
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

  // A keystroke is checked by the editor's server at once, without the
  // pause before the whole program's run: its marks and the status line's
  // counts come first, in asm-list's words, and the run then leaves them
  // as they are.
  test("a keystroke's diagnostics are marked and counted before the whole program's run", async () => {
    const { page, errors } = await open();
    await paste(page, "#source", "LOAD greeting 32\nMOVE main\nDOWN account 1 my_account\nHALT\n".repeat(500));
    await page.waitForFunction(() => document.documentElement.dataset.ide === "ready");
    await page.click("#source .cm-content");
    await page.keyboard.press("Control+Home");
    await page.keyboard.type("X");
    const marks = () =>
      [...document.querySelectorAll("#source .cm-line")].flatMap((line, i) =>
        [...line.querySelectorAll("[class*=cm-lintRange-]")].map((r) => `${i + 1} ${r.className.match(/cm-lintRange-\w+/)[0]} ${r.textContent}`));
    const early = await (await page.waitForFunction((marks) => {
      const root = document.documentElement;
      if (root.dataset.check !== "done") return false;
      return { status: document.querySelector("#status").textContent, state: root.dataset.state, marks: new Function(`return (${marks})()`)() };
    }, marks.toString())).jsonValue();
    assert.notEqual(early.state, "done", "the server's check came after the whole run");
    assert.equal(early.status, "asm-list: 1 error · asm: assembling…");
    assert.deepEqual(early.marks, ["1 cm-lintRange-error XLOAD"]);
    await settled(page);
    assert.deepEqual(await page.evaluate(`(${marks})()`), early.marks);
    assert.match(await text(page, "#diagnostics"), /^main\.asm:1:1: error: unknown instruction 'XLOAD'; did you mean 'LOAD'\?\n/);
    assert.match(await text(page, "#status"), /^asm: exit 1 · main\.asm:1:1: error: unknown instruction 'XLOAD'.* · asm-list: 1 error · \d+ ms$/);
    // Mended, the mark goes at once, and the status counts none.
    await page.keyboard.press("Backspace");
    await page.waitForFunction(() => document.documentElement.dataset.check === "done");
    assert.deepEqual(await page.evaluate(`(${marks})()`), []);
    await settled(page);
    assert.match(await text(page, "#status"), /^asm: 25500 bytes, exit 0 · asm-list: no problems · \d+ ms$/);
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
    assert.match(await text(page, "#status"), /^asm: exit 1 · main\.asm:1:9: error: 'blocked' stands where a flag number goes; was '-f TABLE' forgotten\? · asm-list: 1 error · \d+ ms$/);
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

// The page as a user meets its links between lines and bytes, its menus,
// examples, links, keys, small screens, dark colours and keyboard.
describe("playground around the editor", () => {
  // The parts of a pane that belong to source line `line`.
  const partsOf = (page, pane, line) => page.$$eval(`${pane} [data-l="${line}"]`, (els) => els.map((e) => e.textContent));
  const classOf = (page, selector) => page.$eval(selector, (e) => e.className);
  const activeLine = (page) => page.$eval("#source .cm-activeLine", (l) => l.textContent);

  test("a byte leads to its line, and a line to its bytes and listing rows, in one colour band", async () => {
    const { page, errors } = await open();
    await type(page, "#source", "LOAD foo 32\nMOVE bar\nDOWN shop 1 to_shop\nHALT\n");
    // Line 2's bytes in the dump and its row in the listing.
    assert.deepEqual(await partsOf(page, "#bytes", 2), ["00 06 03 62 61 72 ", "...bar"]);
    assert.match((await partsOf(page, "#listing", 2)).join(""), /^main\.asm:2:1 +0x0008 +00 06 03 62 61 72 +MOVE bar\n$/);
    // The entry on line 3 owns its display and its match line in the block.
    assert.match((await partsOf(page, "#listing", 3)).join(""), /DOWN shop 1 to_shop\n.*MOUT to_shop 1\n.*INCMP shop 1\n/s);
    const band = /\bb\d\b/.exec(await classOf(page, "#source .cm-line:nth-child(2)"))[0];
    assert.match(await classOf(page, '#bytes [data-l="2"]'), new RegExp(`\\b${band}\\b`));
    assert.match(await classOf(page, '#listing [data-l="2"]'), new RegExp(`\\b${band}\\b`));

    // The pointer on a byte marks its line in the editor and its rows.
    await page.hover('#bytes [data-l="2"]');
    assert.match(await classOf(page, "#source .cm-line:nth-child(2)"), /\bhot\b/);
    assert.equal(await page.$$eval("#source .cm-line.hot", (l) => l.length), 1);
    assert.ok((await page.$$eval('#listing [data-l="2"]', (els) => els.every((e) => e.classList.contains("hot")))));
    // On a source line, it marks that line's bytes.
    await page.hover("#source .cm-line:nth-child(3)");
    assert.deepEqual(await page.$$eval("#bytes .hot", (els) => [...new Set(els.map((e) => e.dataset.l))]), ["3"]);

    // A click on a byte puts the cursor on its line; the line's bytes are picked.
    await page.click('#bytes [data-l="3"]');
    assert.equal(await activeLine(page), "DOWN shop 1 to_shop");
    assert.ok(await page.$$eval('#bytes [data-l="3"]', (els) => els.every((e) => e.classList.contains("picked"))));
    // Moving the cursor picks the next line's bytes.
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await page.$$eval("#bytes .picked", (els) => [...new Set(els.map((e) => e.dataset.l))]), ["4"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("in a long program, the cursor's line brings its bytes and its listing row into sight", async () => {
    const { page, errors } = await open();
    await paste(page, "#source", "LOAD foo 32\n".repeat(600));
    await page.keyboard.press("Control+Home");
    for (let i = 0; i < 299; i++) await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => {
      const inPane = (pane) => {
        const e = document.querySelector(`${pane} .picked`);
        const a = e?.getBoundingClientRect();
        const b = document.querySelector(pane).getBoundingClientRect();
        return e?.dataset.l === "300" && a.height > 0 && a.top >= b.top && a.bottom <= b.bottom;
      };
      return inPane("#listing") && inPane("#bytes");
    });
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the menu preview shows each block's choices and where they lead, as one types", async () => {
    const { page, errors } = await open();
    const menus = () => page.$$eval("#menus figure", (fs) => fs.map((f) =>
      [f.querySelector("figcaption").textContent, ...[...f.querySelectorAll("li")].map((l) => l.textContent)]));
    // The first example's menu.
    assert.deepEqual(await menus(), [["lines 3–5", "1 my_account→ down to account", "0 back→ up"]]);
    await type(page, "#source", "MOVE main\nDOWN shop 1 to_shop\nNEXT 9 more\nHALT\nMOVE shop\nUP 0 back\nPREVIOUS 8 less\nHALT\n");
    assert.deepEqual(await menus(), [
      ["lines 2–4", "1 to_shop→ down to shop", "9 more→ the next page"],
      ["lines 6–8", "0 back→ up", "8 less→ the page before"],
    ]);
    assert.equal(await text(page, "#menus-note"), "2 menus");
    // An edit shows at once in the menu.
    await page.click("#source .cm-line:nth-child(2)");
    await page.keyboard.press("End");
    await page.keyboard.type("_now");
    await settled(page);
    assert.deepEqual((await menus())[0], ["lines 2–4", "1 to_shop_now→ down to shop", "9 more→ the next page"]);
    // Its caption takes the cursor to the menu's lines.
    await page.click("#menus figure:nth-child(2) button");
    assert.equal(await activeLine(page), "UP 0 back");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("an example opens with its table and assembles to its bytes", async () => {
    const { page, errors } = await open();
    assert.equal(await page.inputValue("#example"), "0");
    const options = await page.$$eval("#example option", (os) => os.map((o) => o.textContent));
    assert.ok(options.includes("account.asm (with account.csv)"), options.join(", "));
    await page.selectOption("#example", { label: "account.asm (with account.csv)" });
    await settled(page);
    const file = (name) => readFileSync(new URL(`../../examples/${name}`, import.meta.url), "utf8");
    assert.equal(await editorText(page, "#source"), file("account.asm"));
    assert.equal(await editorText(page, "#flags"), file("account.csv"));
    assert.equal(hexOf(await text(page, "#bytes")), [...Buffer.from(hexBytes(file("account.hex")))].map((b) => b.toString(16).padStart(2, "0")).join(" "));
    assert.match(await text(page, "#status"), /^asm: \d+ bytes, exit 0 · asm-list: no problems/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the header gives the project's version and opens the language reference", async () => {
    const { page, errors } = await open();
    const version = /project\(menuasm VERSION ([\d.]+)/.exec(readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8"))[1];
    assert.equal(await text(page, "#version"), version);
    await page.click("#reference");
    await page.waitForLoadState();
    assert.match(new URL(page.url()).pathname, /\/docs\/language\.html$/);
    assert.match(await page.textContent("h1"), /\S/);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("Share copies a deflated link that opens the program; a link of the first, plain form still opens", async () => {
    const context = await browser.newContext();
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = await context.newPage();
    await page.goto(server.url);
    await settled(page);
    await type(page, "#source", "CATCH x blocked 1\nHALT\n");
    await type(page, "#flags", "flag,blocked,9,déjà vu\n");
    await page.click("#share");
    await page.waitForFunction(() => document.querySelector("#share-note").textContent !== "");
    assert.equal(await text(page, "#share-note"), "link copied");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, page.url());
    assert.match(new URL(copied).hash, /^#z=[\w-]+&zflags=[\w-]+$/);
    const shared = await open(new URL(copied).hash);
    assert.equal(await editorText(shared.page, "#source"), "CATCH x blocked 1\nHALT\n");
    assert.equal(await editorText(shared.page, "#flags"), "flag,blocked,9,déjà vu\n");
    assert.equal(await text(shared.page, "#bytes"), await text(page, "#bytes"));

    const base64url = (t) => Buffer.from(t).toString("base64url");
    const old = await open(`#source=${base64url("MOVE main  # café\nHALT\n")}&flags=${base64url("flag,x,9\n")}`);
    assert.equal(await editorText(old.page, "#source"), "MOVE main  # café\nHALT\n");
    assert.equal(await editorText(old.page, "#flags"), "flag,x,9\n");
    assert.match(await text(old.page, "#status"), /^asm: \d+ bytes, exit 0/);
    assert.deepEqual([...shared.errors, ...old.errors], []);
    await old.page.close();
    await shared.page.close();
    await context.close();
  });

  test("the keys: Ctrl+Enter assembles now, Ctrl+S downloads, Shift+Alt+F formats", async () => {
    const { page, errors } = await open();
    await page.click("#source .cm-content");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("MOVE   bar\nHALT\n");
    await page.keyboard.press("Control+Enter");
    await settled(page);
    // Assembled, and no line added to the source.
    assert.equal(await editorText(page, "#source"), "MOVE   bar\nHALT\n");
    assert.equal(hexOf(await text(page, "#bytes")), "00 06 03 62 61 72 00 07", await text(page, "#status"));
    const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Control+S")]);
    assert.equal(download.suggestedFilename(), "main.bin");
    await page.keyboard.press("Shift+Alt+F");
    await page.waitForFunction(() => document.documentElement.dataset.format === "done");
    assert.equal(await editorText(page, "#source"), "MOVE bar\nHALT\n");
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a phone-sized screen scrolls only down, and long lines stay in sight", async () => {
    const { page, errors } = await open("", { viewport: { width: 390, height: 844 } });
    const long = `LOAD ${"a".repeat(200)} 32\nDOWN shop 1 ${"very_long_display_text_".repeat(8)}\nHALT\n`;
    await paste(page, "#source", long);
    assert.ok(await page.evaluate(() => document.scrollingElement.scrollWidth) <= 390);
    // The listing's long rows wrap: nothing of them is out of sight.
    assert.ok(await page.$eval("#listing", (p) => p.scrollWidth <= p.clientWidth));
    assert.match(await text(page, "#listing"), /very_long_display_text_/);
    // Every pane fits in the screen's width.
    const widest = await page.$$eval("section, header", (els) => Math.max(...els.map((e) => e.getBoundingClientRect().right)));
    assert.ok(widest <= 390, String(widest));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("dark colours under a dark colour scheme, light ones otherwise", async () => {
    const dark = await open("", { colorScheme: "dark" });
    const light = await open("", { colorScheme: "light" });
    const luminance = (page, selector) => page.$eval(selector, (e) => {
      const [r, g, b] = getComputedStyle(e).backgroundColor.match(/\d+/g).map(Number);
      return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    });
    for (const selector of ["body", "#source .cm-editor", "#source .cm-gutters", ".results section", "#bytes [data-l]"]) {
      assert.ok(await luminance(dark.page, selector) < 0.3, `${selector} in dark`);
      assert.ok(await luminance(light.page, selector) > 0.7, `${selector} in light`);
    }
    const ink = (page) => page.$eval("#source .cm-content", (e) => getComputedStyle(e).color);
    assert.notEqual(await ink(dark.page), await ink(light.page));
    assert.deepEqual([...dark.errors, ...light.errors], []);
    await light.page.close();
    await dark.page.close();
  });

  test("every control is reached with Tab and has a name; axe finds nothing serious, light or dark", async () => {
    for (const colorScheme of ["light", "dark"]) {
      const { page, errors } = await open("", { colorScheme });
      // Checked once the server's token classes colour the source, whose
      // contrast on each colour band is checked too.
      await page.waitForSelector("#source .cm-tok-keyword");
      const axe = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
      await page.addScriptTag({ path: axe });
      const found = await page.evaluate(async () => {
        const { violations } = await axe.run(document, { resultTypes: ["violations"] });
        return violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" ")) }));
      });
      const bad = found.filter((v) => v.impact === "serious" || v.impact === "critical");
      assert.deepEqual(bad, [], colorScheme);

      // Tab through the page: each enabled control in turn, each with a name.
      await page.focus("body");
      const reached = new Set();
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press("Tab");
        const at = await page.evaluate(() => {
          const e = document.activeElement;
          return e.id || (e.classList.contains("cm-content") ? e.closest(".editor").id : e.tagName + ":" + e.textContent);
        });
        reached.add(at);
      }
      for (const id of ["example", "share", "download", "reference", "docs", "format", "source", "flags", "split", "DIV:",
        "bytes", "listing", "menus", "BUTTON:lines 3–5", "open-bin", "decode-bytes", "raw"]) {
        assert.ok(reached.has(id), `${id} not reached: ${[...reached].join(", ")}`);
      }
      // The bar between the columns moves with the arrow keys.
      await page.focus("#split");
      const before = await page.$eval(".inputs", (e) => e.getBoundingClientRect().width);
      await page.keyboard.press("ArrowRight");
      assert.equal(await page.getAttribute("#split", "aria-valuenow"), "55");
      assert.ok((await page.$eval(".inputs", (e) => e.getBoundingClientRect().width)) > before);
      // So does the bar under a result pane, up and down.
      const listing = () => page.$eval("#listing", (e) => e.closest("section").getBoundingClientRect().height);
      const tall = await listing();
      await page.focus('[role=separator][aria-label="Resize the Listing pane"]');
      await page.keyboard.press("ArrowDown");
      assert.ok((await listing()) > tall);
      await page.keyboard.press("Home");
      assert.ok((await listing()) < tall);
      assert.deepEqual(errors, []);
      await page.close();
    }
  });
});
