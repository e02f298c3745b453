// The page's own text handling, where a fault would show the wrong program
// or the wrong place without any tool being wrong.
import { test } from "node:test";
import assert from "node:assert/strict";
import { columnOffset, dump, head } from "../src/format.js";
import { fromFragment, toFragment } from "../src/share.js";

test("a link gives back the same texts", () => {
  const programs = [
    { source: "LOAD foo 32\nHALT\n", flags: "" },
    { source: "MOVE bar  # café, 東京, 🙂\n", flags: "flag,blocked,9,déjà\n" },
    { source: "", flags: "flag,retry,10" },
    { source: "HALT\n".repeat(20000), flags: "" },
  ];
  for (const p of programs) assert.deepEqual(fromFragment(toFragment(p)), p);
  assert.equal(fromFragment(""), null);
  assert.equal(fromFragment("#flags=Zm9v"), null);
  assert.equal(fromFragment("#source=%%%"), null);
});

test("a byte column becomes the offset of its character", () => {
  const cases = [
    ["MOVE bar 7", 10, 9],
    ["MOVE café 7", 12, 10], // é is two bytes
    ["LOAD 🙂 7", 11, 8], // four bytes, two UTF-16 units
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
