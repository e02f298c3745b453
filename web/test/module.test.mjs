// The module's calls for the page beyond the tools' outputs: asm's part and
// asm-list's alone, their texts cut to a number of lines, agree with the
// whole check on every example; the rows place each line's bytes and
// listing rows; the menus read as the machine shows them.
//
//   node --test test/module.test.mjs   (needs the wasm build, as same-bytes)
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { before, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { head } from "../src/format.js";

const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const wasmDir = resolve(process.env.MENUASM_WASM_DIR ?? join(root, "build/wasm/web"));
let m;
before(async () => {
  assert.ok(existsSync(join(wasmDir, "menuasm.js")), "no wasm build: cmake --build --preset wasm");
  const createMenuasm = createRequire(import.meta.url)(join(wasmDir, "menuasm.js"));
  m = await createMenuasm({ wasmBinary: readFileSync(join(wasmDir, "menuasm.wasm")) });
});

const mask = (text) => text.replace(/^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /gm, "YYYY/MM/DD HH:MM:SS ");

const examples = () => {
  const dir = join(root, "examples");
  return readdirSync(dir).filter((f) => f.endsWith(".asm")).map((f) => {
    const csv = join(dir, f.replace(/\.asm$/, ".csv"));
    return { name: f, source: readFileSync(join(dir, f), "utf8"), table: existsSync(csv) ? readFileSync(csv, "utf8") : "" };
  });
};

test("asm's part and asm-list's, cut to their first lines, are the whole check's", () => {
  const cases = [...examples(),
    { name: "mistakes", source: "LOAD foo 32\nload x\nMOVE bar 7\nDOWN a 1 b\n".repeat(5) + "HALT", table: "" },
    { name: "long", source: "LOAD foo 32\nDOWN shop 1 to_shop\nHALT\n".repeat(400), table: "" }];
  for (const { name, source, table } of cases) {
    const whole = m.check(source, table);
    for (const max of [1, 3, 1000]) {
      const a = m.assemble(source, table, max);
      const l = m.list(source, table, max);
      assert.deepEqual([...a.bytes], [...whole.bytes], name);
      assert.equal(a.status, whole.status, name);
      // The log's lines are stamped with the time, which may tick between the calls.
      assert.deepEqual({ text: mask(a.log), lines: a.logLines }, head(mask(whole.log), max), `${name} log ${max}`);
      assert.deepEqual({ text: l.listing, lines: l.listingLines }, head(whole.listing, max), `${name} listing ${max}`);
      assert.deepEqual({ text: l.messages, lines: l.messagesLines }, head(whole.messages, max), `${name} messages ${max}`);
      assert.deepEqual(l.diagnostics, whole.diagnostics.slice(0, max), name);
      const counted = (severity) => whole.diagnostics.filter((d) => d.severity === severity).length;
      assert.deepEqual([l.errors, l.warnings], [counted("error"), counted("warning")], name);
      assert.deepEqual([...l.rows], [...whole.rows], name);
      assert.deepEqual(l.menus, whole.menus, name);
    }
  }
});

test("each row places its line's bytes and its first listing line", () => {
  const source = "LOAD greeting 32\nMOVE main\nDOWN account 1 my_account\nUP 0 back\nHALT\n";
  const r = m.check(source, "");
  const rows = [];
  for (let i = 0; i < r.rows.length; i += 4) rows.push([...r.rows.subarray(i, i + 4)]);
  const listing = r.listing.split("\n");
  for (const [line, offset, size, listed] of rows) {
    // The listing row names the line and the offset, and its bytes are those.
    assert.match(listing[listed], new RegExp(`^main\\.asm:${line}:\\d+ +0x${offset.toString(16).padStart(4, "0")} `));
    const hex = [...r.bytes.subarray(offset, offset + Math.min(size, 12))].map((b) => b.toString(16).padStart(2, "0")).join(" ");
    assert.ok(listing[listed].includes(hex), listing[listed]);
  }
  // Every byte belongs to one row, in order; the entries' bytes to their lines.
  const owned = rows.filter(([, , size]) => size > 0);
  assert.equal(owned.reduce((n, [, , size]) => n + size, 0), r.bytes.length);
  assert.deepEqual(owned.map(([line]) => line), [1, 2, 3, 4, 5, 3, 4, 5]);
  assert.deepEqual(r.menus, [{ line: 3, close: 5, moreEntries: 0, entries: [
    { line: 3, choice: "1", display: "my_account", leads: "down to account" },
    { line: 4, choice: "0", display: "back", leads: "up" }] }]);
});

test("a batch of many entries shows its first hundred, and counts the rest", () => {
  let source = "";
  for (let i = 0; i < 130; i++) source += `DOWN n${i} c${i} d${i}\n`;
  const r = m.check(source + "HALT\n", "");
  assert.equal(r.menus.length, 1);
  assert.equal(r.menus[0].entries.length, 100);
  assert.equal(r.menus[0].moreEntries, 30);
  assert.deepEqual(r.menus[0].entries[99], { line: 100, choice: "c99", display: "d99", leads: "down to n99" });
});
