// The page's own text handling, where a fault would show the wrong program
// or the wrong place without any tool being wrong.
import { test } from "node:test";
import assert from "node:assert/strict";
import { change, columnOffset, dump, head, places } from "../src/format.js";
import { fromFragment, toFragment, toPlainFragment } from "../src/share.js";
import { bands, linkedDump, linkedListing } from "../src/link.js";

test("a link, compressed or of the plain first form, gives back the same texts", async () => {
  const programs = [
    { source: "LOAD foo 32\nHALT\n", flags: "" },
    { source: "MOVE bar  # café, 東京, 🙂\n", flags: "flag,blocked,9,déjà\n" },
    { source: "", flags: "flag,retry,10" },
    { source: "HALT\n".repeat(20000), flags: "" },
  ];
  for (const p of programs) {
    assert.deepEqual(await fromFragment(await toFragment(p)), p);
    assert.deepEqual(await fromFragment(toPlainFragment(p)), p);
  }
  // Deflated, a repetitive program is a short link.
  const long = await toFragment(programs[3]);
  assert.match(long, /^#z=[\w-]+$/);
  assert.ok(long.length < 400, long.length);
  assert.equal(await fromFragment(""), null);
  assert.equal(await fromFragment("#flags=Zm9v"), null);
  assert.equal(await fromFragment("#source=%%%"), null);
  assert.equal(await fromFragment("#z=TU9WRSBtYWluCkhBTFQK"), null); // not deflated
  // The shell recipe of docs/playground.md makes the same link.
  assert.equal(toPlainFragment({ source: "MOVE main\nHALT\n", flags: "" }), "#source=TU9WRSBtYWluCkhBTFQK");
  assert.deepEqual(await fromFragment("#source=TU9WRSBtYWluCkhBTFQK"), { source: "MOVE main\nHALT\n", flags: "" });
});

test("a column, counted in characters as asm-list counts them, becomes the offset of its character", () => {
  const cases = [
    ["MOVE bar 7", 10, 9],
    ["MOVE café 7", 11, 10], // é is two bytes, one character
    ["MOVE é x", 8, 7], // the column just after it
    ["LOAD 🙂 7", 8, 8], // four bytes, two UTF-16 units, one character
    ["HALT", 1, 0],
    ["HALT", 9, 4], // past the end: the end
  ];
  for (const [line, column, offset] of cases) assert.equal(columnOffset(line, column), offset, line);
});

test("a long text is cut to its first lines and counted whole", () => {
  const cases = [
    ["", 2, "", 0],
    ["a\nb\n", 2, "a\nb\n", 2],
    ["a\nb\nc\n", 2, "a\nb\n", 3],
    ["a\nb\nc", 2, "a\nb\n", 3],
    ["a\nb", 5, "a\nb", 2],
  ];
  for (const [text, max, shown, lines] of cases) assert.deepEqual(head(text, max), { text: shown, lines }, text);
  const bytes = Uint8Array.from({ length: 33 }, (_, i) => i + 0x3e);
  assert.deepEqual(dump(bytes, 1), {
    text: "00000000  3e 3f 40 41 42 43 44 45  46 47 48 49 4a 4b 4c 4d  |>?@ABCDEFGHIJKLM|\n",
    lines: 3,
  });
  assert.match(dump(bytes, 3).text.split("\n")[2], /^00000020  5e {48}\|\^\|$/);
});

test("asm-fmt's text comes in as the one change between the texts", () => {
  const cases = [
    ["MOVE  bar\nHALT\n", "MOVE bar\nHALT\n"],
    ["  MOVE bar\n", "MOVE bar\n"],
    ["HALT\n\n\n", "HALT\n"],
    ["HALT\n", "HALT\n"],
    ["", "HALT\n"],
    ["aaa", "aa"], // the common start and end overlap
    ["MOVE é\t# x\r\n", "MOVE é  # x\n"],
  ];
  for (const [before, after] of cases) {
    const { from, to, insert } = change(before, after);
    assert.ok(from <= to, before);
    assert.equal(before.slice(0, from) + insert + before.slice(to), after, before);
  }
  assert.deepEqual(change("MOVE  bar\n", "MOVE bar\n"), { from: 5, to: 6, insert: "" });
});

test("asm-list's diagnostics become the marks, notes and switches in their messages", () => {
  const diagnostics = [
    {
      path: "main.asm", severity: "error", line: 1, column: 9, message: "unknown flag 'lockd'; did you mean 'locked'?",
      notes: [{ path: "flags.csv", line: 1, column: 6, message: "'locked' is defined here" }],
    },
    {
      path: "main.asm", severity: "warning", line: 2, column: 10, warning: "number-as-text", notes: [],
      message: "number '7' is written as the text \"7\", not as a number",
    },
    { path: "flags.csv", severity: "error", message: "cannot open file: no such file or directory", notes: [] },
  ];
  assert.deepEqual(places(diagnostics), [
    {
      path: "main.asm", severity: "error", line: 1, column: 9,
      message: "unknown flag 'lockd'; did you mean 'locked'?\nflags.csv:1:6: note: 'locked' is defined here",
    },
    {
      path: "main.asm", severity: "warning", line: 2, column: 10,
      message: "number '7' is written as the text \"7\", not as a number [-Wnumber-as-text]",
    },
    {
      path: "flags.csv", severity: "error", line: undefined, column: undefined,
      message: "cannot open file: no such file or directory",
    },
  ]);
  assert.deepEqual(places([]), []);
});

test("the linked dump reads as the dump, each byte in a span of its line", () => {
  const strip = (html) => html.replace(/<[^>]+>/g, "").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&").replace(/&quot;/g, '"');
  const bytes = Uint8Array.from({ length: 40 }, (_, i) => (i * 37) & 0xff);
  // Line 1: bytes 0-6, line 2: 7-29 (across rows), a row of none, line 5: 30-39.
  const rows = Uint32Array.from([1, 0, 7, 0, 2, 7, 23, 1, 9, 30, 0, 3, 5, 30, 10, 4]);
  const linked = linkedDump(bytes, rows, 3);
  assert.equal(strip(linked.html), dump(bytes, 3).text);
  assert.equal(linked.lines, 3);
  // Each dump row: its bytes' spans, then their characters' spans.
  const lines = [...linked.html.matchAll(/<span class="b(\d)" data-l="(\d+)">/g)].map((m) => [Number(m[1]), m[2]]);
  assert.deepEqual(lines.map(([, l]) => l), ["1", "2", "1", "2", "2", "5", "2", "5", "5", "5"]);
  assert.ok(lines.every(([band, l]) => band === Number(l) % 6));
  // Only the rows asked for.
  assert.equal(linkedDump(bytes, rows, 1).html.split("\n").length - 1, 1);
});

test("the linked listing gives each listing line to its row's source line", () => {
  const listing = "a:1  x\n     y\na:2  z\na:<3> w\n";
  const rows = Uint32Array.from([1, 0, 14, 0, 2, 14, 1, 2, 3, 15, 1, 3]);
  const linked = linkedListing(listing, rows, 3);
  assert.equal(linked.html, '<span class="b1" data-l="1">a:1  x\n</span><span class="b1" data-l="1">     y\n</span><span class="b2" data-l="2">a:2  z\n</span>');
  assert.equal(linked.lines, 4);
  assert.equal(linked.shown, 3);
  assert.match(linkedListing(listing, rows, 9).html, /data-l="3">a:&lt;3&gt; w\n/);
  assert.deepEqual([...bands(rows, 4)], [0, 2, 3, 4, 0, 0]);
});
