// Reads the end-to-end cases of tests/golden/ (their format is described in
// tests/golden/README.md) for the inputs the playground can take: a source
// file, with or without a flag table, and for asm-dis's cases a bytecode
// file with the switches the page has. Whatever else a case sets up (other
// options, standard input, a full disk) is its tool's business, not the
// playground's.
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

// The bytes of a file in the form of a `stdout` block (examples/menu.hex):
// hex pairs, `#` comments, a `+` that goes on with the write above.
export function hexBytes(text) {
  const digits = text
    .split("\n")
    .map((line) => line.replace(/#.*/, "").replace(/^\s*\+/, ""))
    .join("")
    .replace(/\s/g, "");
  return Uint8Array.from(digits.match(/../g) ?? [], (pair) => parseInt(pair, 16));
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

// The source and the flag table that a case's command line names: the
// first operand and the value of -f. The case's other options are its
// tool's own; the playground runs its own command line on the same files.
function sourceAndTable(args) {
  let table = "";
  let source = null;
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === "--") {
      source ??= args[i + 1] ?? null;
      break;
    }
    const m = /^--?(f|color)(=(.*))?$/.exec(a);
    if (m) {
      const value = m[2] !== undefined ? m[3] : args[++i];
      if (m[1] === "f") table = value ?? "";
    } else if (a === "-" || !a.startsWith("-")) {
      source ??= a;
    }
  }
  return { source, table };
}

// The case's name, its command line and the files it makes.
function argsAndFiles(root, path) {
  const name = path.replace(/\.txt$/, "");
  const files = new Map();
  let args = [];
  for (const { header, block } of sections(readFileSync(join(root, "tests/golden", path), "utf8"))) {
    const [kind, ...rest] = header;
    if (kind === "args") args = new TextDecoder().decode(unescape(block)).split("\n").slice(0, -1);
    else if (kind === "file") files.set(rest[0], unescape(block));
    else if (kind === "copy") files.set(rest[0], readFileSync(join(root, rest[1])));
    else if (kind === "copy-hex") files.set(rest[0], hexBytes(readFileSync(join(root, rest[1]), "utf8")));
  }
  return { name, args, files };
}

// { name, file, bytes, options } for an asm-dis case that the playground's
// disassemble can run: one bytecode file of the case, named plainly, and
// only the switches --raw, --strict and --json (as disassemble's options);
// or { name, skip }.
export function readDisCase(root, path) {
  const { name, args, files } = argsAndFiles(root, path);
  const options = {};
  const operands = [];
  for (const a of args) {
    const m = /^--?(raw|strict|json)$/.exec(a);
    if (m) options[m[1]] = true;
    else if (a === "-") return { name, skip: "its bytecode is standard input" };
    else if (a.startsWith("-")) return { name, skip: `its option ${a} is the command line's` };
    else operands.push(a);
  }
  if (operands.length !== 1) return { name, skip: `${operands.length} operands` };
  const [file] = operands;
  if (!files.has(file)) return { name, skip: `no file ${file}` };
  if (file.includes("/")) return { name, skip: `${file} is in a folder` };
  return { name, file, bytes: files.get(file), options };
}

// { name, source, table } for a case whose source (and table) are files of
// the case, with their bytes, or { name, skip } with the reason it has none:
// its source is standard input, a folder or a file it lacks.
export function readCase(root, path) {
  const { name, args, files } = argsAndFiles(root, path);
  const run = sourceAndTable(args);
  if (run.source === null) return { name, skip: "no source named" };
  if (!files.has(run.source)) return { name, skip: `no file ${run.source}` };
  if (run.table !== "" && !files.has(run.table)) return { name, skip: `no file ${run.table}` };
  return { name, source: files.get(run.source), table: run.table === "" ? new Uint8Array() : files.get(run.table) };
}
