// Reads the end-to-end cases of tests/golden/ (their format is described in
// tests/golden/README.md) and says which of them the playground can run: a
// source file, with or without a flag table, and nothing else of the
// command line or the system.
import { readFileSync } from "node:fs";
import { join } from "node:path";

function unescape(block) {
  const out = [];
  for (const line of block) {
    let noNewline = false;
    for (let i = 0; i < line.length; i++) {
      const c = line[i];
      if (c !== "\\") {
        out.push(...new TextEncoder().encode(c));
        continue;
      }
      const e = line[++i];
      if (e === undefined) noNewline = true;
      else if (e === "x") {
        out.push(parseInt(line.slice(i + 1, i + 3), 16));
        i += 2;
      }
      else out.push({ t: 9, r: 13, n: 10, 0: 0, "\\": 92 }[e]);
    }
    if (!noNewline) out.push(10);
  }
  return Uint8Array.from(out);
}

function sections(text) {
  const result = [];
  const lines = text.split("\n");
  if (lines.at(-1) === "") lines.pop();
  for (const line of lines) {
    if (line.startsWith("--- ")) result.push({ header: line.slice(4).split(" "), block: [] });
    else if (result.length) result.at(-1).block.push(line);
  }
  return result;
}

// How asm reads its command line, as far as the playground goes: -f and
// its value, then the source; anything else makes the case not the
// playground's.
function sourceAndTable(args) {
  let table = "";
  let i = 0;
  for (; i < args.length; i++) {
    const a = args[i];
    if (a === "--") {
      i++;
      break;
    }
    if (!a.startsWith("-") || a === "-") break;
    const m = /^--?f(=(.*))?$/.exec(a);
    if (!m) return null;
    if (m[1] !== undefined) table = m[2];
    else if (i + 1 < args.length) table = args[++i];
    else return null;
  }
  return i < args.length ? { source: args[i], table } : null;
}

// { name, source, table } for a case the playground can run, with the
// bytes of its files, or { name, skip } with the reason it cannot.
export function readCase(root, path) {
  const name = path.replace(/\.txt$/, "");
  const files = new Map();
  let args = [];
  for (const { header, block } of sections(readFileSync(join(root, "tests/golden", path), "utf8"))) {
    const [kind, ...rest] = header;
    if (kind === "args") args = new TextDecoder().decode(unescape(block)).split("\n").slice(0, -1);
    else if (kind === "file" && rest.length === 1) files.set(rest[0], unescape(block));
    else if (kind === "copy") files.set(rest[0], readFileSync(join(root, rest[1])));
    else if (["file", "dir", "stdin", "stdout-to", "skip-as-root"].includes(kind)) {
      return { name, skip: `needs ${header.join(" ")}` };
    }
  }
  const run = sourceAndTable(args);
  if (run === null) return { name, skip: "a command line of its own" };
  if (!files.has(run.source)) return { name, skip: `no file ${run.source}` };
  if (run.table !== "" && !files.has(run.table)) return { name, skip: `no file ${run.table}` };
  return { name, source: files.get(run.source), table: run.table === "" ? new Uint8Array() : files.get(run.table) };
}
