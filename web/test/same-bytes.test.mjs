// The WebAssembly module against the native tools: every example and the
// source (and flag table) of every golden case go through both, and the
// bytes, asm's standard error (timestamps masked), asm-list's listing,
// diagnostics (as text, and as data against its JSON document), asm-fmt's
// text and error and every exit status must be the same. So must asm-dis's source, notes and errors, and JSON, for
// every example's bytecode and every bytecode file of asm-dis's golden cases.
//
//   node --test test/same-bytes.test.mjs
//
// MENUASM_WASM_DIR names the wasm build's output (build/wasm/web); ASM,
// ASM_LIST, ASM_FMT and ASM_DIS the native tools (those of build/release by
// default).
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { hexBytes, readCase, readDisCase } from "./golden.mjs";

const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const wasmDir = resolve(process.env.MENUASM_WASM_DIR ?? join(root, "build/wasm/web"));
const asm = resolve(process.env.ASM ?? join(root, "build/release/tools/asm/asm"));
const asmList = resolve(process.env.ASM_LIST ?? join(root, "build/release/tools/asm-list/asm-list"));
const asmFmt = resolve(process.env.ASM_FMT ?? join(root, "build/release/tools/asm-fmt/asm-fmt"));
const asmDis = resolve(process.env.ASM_DIS ?? join(root, "build/release/tools/asm-dis/asm-dis"));

const mask = (text) => text.replace(/^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /gm, "YYYY/MM/DD HH:MM:SS ");
const decode = (bytes) => new TextDecoder().decode(bytes);

let menuasm;
let work;
before(async () => {
  for (const file of [join(wasmDir, "menuasm.js"), asm, asmList, asmFmt, asmDis]) {
    assert.ok(existsSync(file), `${file} is missing: build the wasm and release presets first`);
  }
  // Node's fetch cannot read a path, so the module gets its bytes handed in.
  const createMenuasm = createRequire(import.meta.url)(join(wasmDir, "menuasm.js"));
  menuasm = await createMenuasm({ wasmBinary: readFileSync(join(wasmDir, "menuasm.wasm")) });
  work = mkdtempSync(join(tmpdir(), "menuasm-web-"));
});
after(() => work && rmSync(work, { recursive: true, force: true }));

// Runs `tool` as the playground's module does: the files under the same
// names, -f only for a table that is not empty.
function native(tool, source, table, extra = []) {
  rmSync(join(work, "flags.csv"), { force: true });
  writeFileSync(join(work, "main.asm"), source);
  const args = [...extra];
  if (table.length) {
    writeFileSync(join(work, "flags.csv"), table);
    args.push("-f", "flags.csv");
  }
  const run = spawnSync(tool, [...args, "main.asm"], { cwd: work, maxBuffer: 1 << 28 });
  return { stdout: run.stdout, stderr: decode(run.stderr), status: run.status };
}

// asm-list's document as the module's diagnostics: each with its file's
// name, the source's first, then the table's.
function documentDiagnostics(json) {
  const doc = JSON.parse(json);
  const withPath = (path) => (d) => ({
    path,
    ...d,
    notes: (d.notes ?? []).map((n) => ({ path: n.path ?? path, ...n })),
  });
  return [
    ...doc.sources.flatMap((s) => s.diagnostics.map(withPath(s.path))),
    ...doc.diagnostics.map((d) => withPath(d.path)(d)),
  ];
}

function same(source, table) {
  const want = native(asm, source, table);
  const got = menuasm.check(source, table);
  assert.deepEqual(Buffer.from(got.bytes), want.stdout, "bytes");
  assert.equal(mask(got.log), mask(want.stderr), "asm's standard error");
  assert.equal(got.status, want.status, "asm's exit status");

  const listed = native(asmList, source, table);
  const json = native(asmList, source, table, ["--json"]);
  assert.equal(got.listing, decode(listed.stdout), "listing");
  assert.equal(got.messages, listed.stderr, "diagnostics");
  assert.deepEqual(got.diagnostics, documentDiagnostics(decode(json.stdout)), "asm-list --json's diagnostics");
  assert.equal(got.listStatus, listed.status, "asm-list's exit status");

  const wantFmt = native(asmFmt, source, new Uint8Array());
  const formatted = menuasm.format(source);
  assert.equal(formatted.text, decode(wantFmt.stdout), "asm-fmt's text");
  assert.equal(formatted.error, wantFmt.stderr, "asm-fmt's error");
  assert.equal(formatted.status, wantFmt.status, "asm-fmt's exit status");
}

// asm-dis on `bytes` as the file `name`, with the switches of `options`
// (raw, strict, json), through the module and natively.
function sameDis(name, bytes, options) {
  writeFileSync(join(work, name), bytes);
  const args = Object.keys(options).filter((k) => options[k]).map((k) => `--${k}`);
  const run = spawnSync(asmDis, [...args, "--", name], { cwd: work, maxBuffer: 1 << 28 });
  const got = menuasm.disassemble(bytes, { name, ...options });
  assert.equal(got.text, decode(run.stdout), "asm-dis's standard output");
  assert.equal(got.messages, decode(run.stderr), "asm-dis's standard error");
  assert.equal(got.status, run.status, "asm-dis's exit status");
  return got;
}

describe("examples", () => {
  const dir = join(root, "examples");
  for (const name of readdirSync(dir).filter((f) => f.endsWith(".asm"))) {
    test(name, () => {
      const csv = join(dir, name.replace(/\.asm$/, ".csv"));
      same(readFileSync(join(dir, name)), existsSync(csv) ? readFileSync(csv) : new Uint8Array());
    });
  }
});

// Each example's bytecode (kept as .hex) decoded by the module: the same
// text as asm-dis's, in both forms and as JSON, and a source that the
// module's asm assembles back to the bytes, as the page's Load relies on.
describe("examples' bytecode through asm-dis", () => {
  const dir = join(root, "examples");
  for (const name of readdirSync(dir).filter((f) => f.endsWith(".hex"))) {
    test(name, () => {
      const bytes = hexBytes(readFileSync(join(dir, name), "utf8"));
      const file = name.replace(/\.hex$/, ".bin");
      for (const options of [{}, { raw: true }]) {
        const { text, status } = sameDis(file, bytes, options);
        assert.equal(status, 0);
        assert.deepEqual(menuasm.check(new TextEncoder().encode(text), "").bytes, bytes, "reassembled");
      }
      sameDis(file, bytes, { json: true });
    });
  }
});

const golden = join(root, "tests/golden");
for (const area of readdirSync(golden, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => d.name)) {
  describe(`golden ${area}`, () => {
    const cases = readdirSync(join(golden, area)).filter((f) => f.endsWith(".txt"));
    for (const c of cases.map((f) => readCase(root, `${area}/${f}`))) {
      if (c.skip) test(c.name, { skip: c.skip }, () => {});
      else test(c.name, () => same(c.source, c.table));
    }
  });
}

describe("golden dis through asm-dis", () => {
  const cases = readdirSync(join(golden, "dis")).filter((f) => f.endsWith(".txt"));
  for (const c of cases.map((f) => readDisCase(root, `dis/${f}`))) {
    if (c.skip) test(c.name, { skip: c.skip }, () => {});
    else test(c.name, () => sameDis(c.file, c.bytes, c.options));
  }
});

// The module keeps running after a failure: what one call leaves behind
// (pending progress lines, a table) must not reach the next.
test("calls do not leak into each other", () => {
  const table = new TextEncoder().encode("flag,blocked,9\n");
  const program = new TextEncoder().encode("CATCH x blocked 1\nHALT\n");
  menuasm.check(new TextEncoder().encode("load\n"), table);
  same(program, new Uint8Array());
  same(program, table);
  menuasm.format(new TextEncoder().encode("MOVE  bar\n"));
  same(program, table);
  // asm-dis's file is its own: one named as the source is not the source.
  sameDis("main.asm", new Uint8Array([0, 7, 5]), {});
  same(program, table);
});

// A name the module cannot give as a file of its folder is main.bin's.
test("asm-dis's file name", () => {
  const halt = new Uint8Array([0, 7, 0]);
  for (const name of ["", ".", "..", "a/b.bin", "a\0b", undefined, 7]) {
    assert.equal(menuasm.disassemble(halt, { name }).messages.split(":")[0], "main.bin", String(name));
  }
  sameDis("-x.bin", halt, {});
  assert.equal(menuasm.disassemble(halt, undefined).status, 1);
});
