// The source editor's features from asm-lsp's server in the page's worker,
// as a user meets them in headless Chromium: highlighting, hovers,
// completion, quick fixes, rename, go to a flag's record, folds and the
// offsets' inlay hints. Build the page first: `npm run build`.
import { existsSync, readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";

const TABLE = readFileSync(new URL("../../examples/account.csv", import.meta.url), "utf8");

let server;
let browser;
before(async () => {
  assert.ok(existsSync(new URL("../dist/lsp-worker.js", import.meta.url)), "no dist/: run npm run build");
  server = await serve();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Until the server's answers about the editors' present text are drawn.
const drawn = (page) => page.waitForFunction(() => document.documentElement.dataset.ide === "ready");

// The page with `source` and `table` in the editors (pasted, as typing
// would indent), once the server's answers about them are drawn.
async function open(source, table = "") {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(server.url);
  await drawn(page);
  for (const [editor, text] of [["#flags", table], ["#source", source]]) {
    await page.click(`${editor} .cm-content`);
    await page.keyboard.press("Control+A");
    await page.evaluate(([editor, text]) => {
      const data = new DataTransfer();
      data.setData("text/plain", text);
      document.querySelector(`${editor} .cm-content`).dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, [editor, text]);
  }
  await drawn(page);
  return { page, errors };
}

const editorText = (page, editor) =>
  page.$$eval(`${editor} .cm-line`, (lines) => lines.map((l) => l.textContent).join("\n"));

// The caret on line `line` (from 1), before the `n`th character of `word` there.
async function caret(page, line, word, n = 1) {
  await page.evaluate(([line, word, n]) => {
    const view = document.querySelector("#source .cm-content").cmTile.root.view;
    const l = view.state.doc.line(line);
    view.dispatch({ selection: { anchor: l.from + l.text.indexOf(word) + n - 1 } });
    view.focus();
  }, [line, word, n]);
}

const ACCOUNT = [
  "CATCH locked blocked 1  # leave while blocked is set",
  "MOVE account",
  "DOWN locked 1 locked",
  "UP 0 back",
  "HALT",
  "CROAK retry 0",
  "",
].join("\n");

describe("the editor's features", () => {
  test("what is typed is highlighted by its class as the scanner reads it, and the table by its fields", async () => {
    const { page, errors } = await open("", TABLE);
    await page.click("#source .cm-content");
    await page.keyboard.type("LOAD foo 010 # hi\nCATCH x blocked 1\nDOWN x 1 go\nload");
    await drawn(page);
    const tokens = await page.$$eval("#source [class*=cm-tok-]", (els) =>
      els.map((e) => [e.textContent, /cm-tok-(\w+)/.exec(e.className)[1]]));
    assert.deepEqual(tokens, [
      ["LOAD", "keyword"], ["foo", "variable"], ["010", "number"], ["# hi", "comment"],
      ["CATCH", "keyword"], ["x", "variable"], ["blocked", "enumMember"], ["1", "number"],
      ["DOWN", "macro"], ["x", "variable"], ["1", "number"], ["go", "variable"],
      ["load", "variable"],
    ]);
    // The table's records as the flag loader reads them.
    const records = await page.$$eval("#flags .cm-line", (lines) => lines.map((l) =>
      [...l.querySelectorAll("[class*=cm-tok-]")].map((e) => `${e.textContent}:${/cm-tok-(\w+)/.exec(e.className)[1]}`).join(" ")));
    assert.deepEqual(records.slice(0, 3), [
      "name,value,description:comment",
      "flag:keyword blocked:enumMember 9:number the account is blocked:comment",
      "flag:keyword retry:enumMember 10:number",
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the classes' colours follow the system's dark scheme", async () => {
    const colours = [];
    for (const colorScheme of ["light", "dark"]) {
      const page = await browser.newPage({ colorScheme });
      await page.goto(server.url);
      await page.waitForSelector("#source .cm-tok-keyword");
      colours.push(await page.$eval("#source .cm-tok-keyword", (e) => getComputedStyle(e).color));
      await page.close();
    }
    assert.notEqual(colours[0], colours[1]);
  });

  test("hovering a menu entry shows the menu as the machine shows it", async () => {
    const { page, errors } = await open(ACCOUNT, TABLE);
    await page.hover("#source .cm-line:nth-child(3) .cm-tok-macro");
    const tip = await page.waitForSelector(".cm-tooltip-hover .cm-ide-doc");
    const shown = await tip.$$eval("li", (items) => items.map((i) => i.textContent));
    assert.deepEqual(shown.slice(0, 2), ["1 locked → down to locked", "0 back → up"]);
    assert.match(await tip.textContent(), /^menu:.*its batch becomes the menu block of 2 entries at 0x/);
    // On a flag: its record in the table.
    await page.mouse.move(0, 0);
    await page.hover("#source .cm-line:nth-child(1) .cm-tok-enumMember");
    await page.waitForFunction(() => /flag blocked = 9 — the account is blocked/.test(
      document.querySelector(".cm-tooltip-hover")?.textContent ?? ""));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("completion in a flag slot offers the table's flags, and what it picks is written", async () => {
    const { page, errors } = await open("HALT\n", TABLE);
    await caret(page, 1, "HALT", 5);
    await page.keyboard.type("\nCROAK ");
    const options = await page.waitForSelector(".cm-tooltip-autocomplete");
    assert.deepEqual(await options.$$eval(".cm-completionLabel", (l) => l.map((e) => e.textContent)), ["blocked", "retry"]);
    assert.match(await options.textContent(), /flag 9/);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    assert.equal(await editorText(page, "#source"), "HALT\nCROAK retry\n");
    // Ctrl+Space at a line's start: the mnemonics.
    await page.keyboard.type(" 0\n");
    await page.keyboard.press("Control+Space");
    const mnemonics = await page.waitForSelector(".cm-tooltip-autocomplete");
    const labels = await mnemonics.$$eval(".cm-completionLabel", (l) => l.map((e) => e.textContent));
    assert.ok(labels.includes("LOAD") && labels.includes("DOWN") && !labels.includes("retry"), labels.join(" "));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a quick fix from the light bulb or Ctrl+. mends the source or the table", async () => {
    const { page, errors } = await open(ACCOUNT.replace("blocked 1", "blockd 1"), TABLE);
    // The bulb stands by the line with a fix.
    const bulbs = await page.$$eval("#source .cm-ide-bulbs .cm-gutterElement", (els) =>
      els.filter((e) => e.querySelector(".cm-ide-bulb")).map((e) => e.textContent));
    assert.equal(bulbs.length, 1);
    await caret(page, 1, "blockd");
    await page.keyboard.press("Control+.");
    const menu = await page.waitForSelector(".cm-ide-menu[role=menu]");
    const titles = await menu.$$eval("[role=menuitem]", (b) => b.map((e) => e.textContent));
    assert.equal(titles[0], "Write 'blocked'");
    assert.match(titles[1], /blockd/);
    // The second adds the flag to the table's editor.
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /flag,blockd,/.test(document.querySelector("#flags .cm-content").textContent));
    await drawn(page);
    await page.waitForFunction(() => document.querySelectorAll("#source .cm-ide-bulb").length === 0);
    // The first mends the source; from the bulb this time.
    await page.click("#flags .cm-content");
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => !/blockd/.test(document.querySelector("#flags .cm-content").textContent));
    await drawn(page);
    await page.click("#source .cm-ide-bulb");
    await (await page.waitForSelector(".cm-ide-menu [role=menuitem]")).click();
    await page.waitForFunction(() => document.querySelector("#source .cm-line").textContent.startsWith("CATCH locked blocked 1"));
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("F2 renames a flag in the source and the table, and says why a name is refused", async () => {
    const { page, errors } = await open(ACCOUNT, TABLE);
    await caret(page, 6, "retry", 2);
    await page.keyboard.press("F2");
    const input = await page.waitForSelector(".cm-ide-rename input");
    assert.equal(await input.inputValue(), "retry");
    await input.fill("blocked");
    await input.press("Enter");
    await page.waitForFunction(() => document.querySelector(".cm-ide-refusal").textContent !== "");
    assert.equal(await page.textContent(".cm-ide-refusal"), "the flag table already has a flag 'blocked'");
    await input.fill("Again");
    await input.press("Enter");
    await page.waitForFunction(() => /capital/.test(document.querySelector(".cm-ide-refusal").textContent));
    await input.fill("again");
    await input.press("Enter");
    await page.waitForFunction(() => /CROAK again 0/.test(document.querySelector("#source .cm-content").textContent));
    assert.match(await editorText(page, "#flags"), /^flag,again,10$/m);
    // Not a name: said in the editor's status.
    await caret(page, 5, "HALT");
    await page.keyboard.press("F2");
    await page.waitForFunction(() => document.querySelector("#source .cm-ide-said").textContent !== "");
    assert.equal(await page.textContent("#source .cm-ide-said"), "only a flag name or a node name can be renamed");
    assert.equal(await page.$(".cm-ide-rename"), null);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("F12 and Ctrl+click go to the flag's record in the table's editor", async () => {
    const { page, errors } = await open(ACCOUNT, TABLE);
    await caret(page, 6, "retry");
    await page.keyboard.press("F12");
    // The table's editor has the focus, and the record's name selected.
    const selects = (line, name) => page.waitForFunction(([line, name]) => {
      const view = document.querySelector("#flags .cm-content").cmTile.root.view;
      const { from, to } = view.state.selection.main;
      return view.hasFocus && view.state.doc.lineAt(from).number === line && view.state.sliceDoc(from, to) === name;
    }, [line, name]);
    await selects(3, "retry");
    await page.click("#source .cm-line:nth-child(1) .cm-tok-enumMember", { modifiers: ["Control"] });
    await selects(2, "blocked");
    // The source keeps one caret: the click was not a second one.
    assert.equal(await page.evaluate(() => document.querySelector("#source .cm-content").cmTile.root.view.state.selection.ranges.length), 1);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("a menu batch folds from the gutter", async () => {
    const { page, errors } = await open(ACCOUNT, TABLE);
    const marker = await page.waitForSelector("#source .cm-foldGutter span[title='Fold line']");
    await marker.click();
    await page.waitForSelector("#source .cm-foldPlaceholder");
    assert.deepEqual((await editorText(page, "#source")).split("\n").slice(2, 4), ["DOWN locked 1 locked…", "HALT"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test("the offsets switch shows where each line's bytes land", async () => {
    const { page, errors } = await open("LOAD foo 32\nMOVE bar\nHALT\n");
    assert.equal(await page.$(".cm-ide-inlay"), null);
    await page.check("#source .cm-ide-offsets");
    await page.waitForSelector(".cm-ide-inlay");
    assert.deepEqual(await page.$$eval(".cm-ide-inlay", (h) => h.map((e) => e.textContent)), ["0x0000 +8", "0x0008 +6", "0x000e +2"]);
    // They follow the text.
    await caret(page, 1, "foo");
    await page.keyboard.type("x");
    await page.waitForFunction(() => document.querySelector(".cm-ide-inlay").textContent === "0x0000 +9");
    await page.uncheck("#source .cm-ide-offsets");
    await page.waitForFunction(() => document.querySelector(".cm-ide-inlay") === null);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
