// Runs the toolchain off the page's thread: each message is one program
// (source and flag table), each answer what asm and asm-list made of it in
// one call of the module, shaped for the panes; or, with kind "format", a source for asm-fmt; or,
// with kind "disassemble", bytecode for asm-dis (a file the user opened,
// read here, or the program's bytes). A module that failed (memory ran
// out) is made anew for the next message.
import { change, dump, head, places } from "./format.js";
import { bands, linkedListing, MAX_DUMP_ROWS, menusHtml } from "./link.js";
import { toFragment } from "./share.js";

// What a pane shows at most; a 100,000-line program's log has 300,000 lines,
// which no one reads in a page and which would take seconds to draw.
const MAX_LINES = 1000;
const MAX_PLACES = 1000;
// The menus the preview draws.
const MAX_MENUS = 100;
// The most bytecode the page decodes: the source is some seven times the
// bytes, and a 100 MB file's would fill the module's 2 GB and pass the
// longest string a browser makes. asm-dis itself has no such limit.
const MAX_BYTECODE = 16 << 20;
// Past this, the address would be too long for browsers to keep.
const MAX_FRAGMENT = 1 << 20;

let instance = null;

function load() {
  // The script defines createMenuasm, which fetches menuasm.wasm from beside it.
  if (typeof createMenuasm === "undefined") importScripts("menuasm.js");
  instance ??= createMenuasm();
  return instance;
}

async function run({ source, flags }) {
  const m = await load();
  const started = performance.now();
  const r = m.check(source, flags);
  const ms = performance.now() - started;
  return {
    asm: { bytes: r.bytes, dump: dump(r.bytes, MAX_LINES), log: head(r.log, MAX_LINES), status: r.status },
    list: {
      listing: head(r.listing, MAX_LINES),
      diagnostics: head(r.messages, MAX_LINES),
      places: places(r.diagnostics.slice(0, MAX_PLACES)),
      status: r.listStatus,
    },
    ms,
  };
}

// Part "asm" or "list": only asm's part or asm-list's, each text cut in the
// module; the page runs the two side by side, in two workers. asm-list's
// part also brings each line's bytes and rows and its colour band, for the
// panes that link them, and the menus as the machine shows them; and the
// rows of the bytes the dump shows, for the page to draw the dump with the
// bytes that the other part makes.
async function runPart({ source, flags, part }) {
  const m = await load();
  const started = performance.now();
  const r = part === "asm" ? m.assemble(source, flags, MAX_LINES) : m.list(source, flags, MAX_LINES);
  const ms = performance.now() - started;
  if (part === "asm") {
    return { asm: { bytes: r.bytes, log: { text: r.log, lines: r.logLines }, status: r.status }, ms };
  }
  const listing = { text: r.listing, lines: r.listingLines };
  let dumped = 0;
  while (dumped < r.rows.length && r.rows[dumped + 1] < MAX_DUMP_ROWS * 16) dumped += 4;
  return {
    list: {
      listing,
      diagnostics: { text: r.messages, lines: r.messagesLines },
      places: places(r.diagnostics.slice(0, MAX_PLACES)),
      status: r.listStatus,
      errors: r.errors,
      warnings: r.warnings,
    },
    linked: {
      listing: { ...linkedListing(listing.text, r.rows, MAX_LINES), lines: listing.lines },
      dumpRows: r.rows.slice(0, dumped),
      bands: bands(r.rows, lineCount(source)),
      menus: menusHtml(r.menus, r.moreMenus, MAX_MENUS),
      menuCount: r.menus.length + r.moreMenus,
    },
    ms,
  };
}

function lineCount(text) {
  let n = 1;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) n++;
  return n;
}

// The program's link, deflated here rather than on the page's thread: none
// for a program whose link would be too long.
async function fragment({ source, flags }) {
  const made = await toFragment({ source, flags });
  return { fragment: made.length <= MAX_FRAGMENT ? made : "" };
}

// The formatted text comes back as the one change from the source, worked
// out here so that the page's thread only applies it.
async function format({ source }) {
  const m = await load();
  const { text, error, status } = m.format(source);
  if (status !== 0) return { error, status };
  return { status, same: text === source, change: change(source, text) };
}

// asm-dis on `input`, a Blob (the file opened) or the bytes, as the file
// `name`. The whole source comes back for the editor, its head for the pane.
async function disassemble({ input, name, raw }) {
  const size = input instanceof Uint8Array ? input.length : input.size;
  if (size > MAX_BYTECODE) return { name, size, refused: `more than the ${MAX_BYTECODE >> 20} MiB the page decodes` };
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(await input.arrayBuffer());
  const m = await load();
  const started = performance.now();
  const { text, messages, status } = m.disassemble(bytes, { name, raw });
  const ms = performance.now() - started;
  return { name, size: bytes.length, text, shown: head(text, MAX_LINES), messages: head(messages, MAX_LINES), status, ms };
}

const tasks = { format, disassemble, fragment };

self.onmessage = async ({ data }) => {
  const task = tasks[data.kind];
  if (task) {
    try {
      self.postMessage({ kind: data.kind, id: data.id, ...(await task(data)) });
    } catch (e) {
      instance = null;
      self.postMessage({ kind: data.kind, id: data.id, failed: String(e?.message ?? e) });
    }
    return;
  }
  try {
    const result = data.part === undefined ? await run(data) : await runPart(data);
    const moved = [result.asm?.bytes.buffer, result.linked?.bands.buffer, result.linked?.dumpRows.buffer];
    self.postMessage({ id: data.id, edits: data.edits, part: data.part, ...result }, moved.filter(Boolean));
    // The program's link, when asked for with the program.
    if (data.link !== undefined) {
      self.postMessage({ kind: "fragment", id: data.link, ...(await fragment(data).catch(() => ({ fragment: "" }))) });
    }
  } catch (e) {
    instance = null;
    self.postMessage({ id: data.id, edits: data.edits, part: data.part, failed: String(e?.message ?? e) });
  }
};
