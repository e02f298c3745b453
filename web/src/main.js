// The playground page: two editors (the source and the optional flag table),
// the workers that assemble and list what they hold a moment after each
// change, and the panes that show the results; the decoder's pane, which
// shows asm-dis's source of a .bin (or of the program's bytes). The program
// is kept in the address's fragment, so the address is a link to it. Each
// source line, its bytes and its listing rows share a colour band; the
// menus are drawn as the machine shows them.
import { basicSetup, EditorView } from "codemirror";
import { forEachDiagnostic, lintGutter, setDiagnostics } from "@codemirror/lint";
import { StateEffect, RangeSetBuilder } from "@codemirror/state";
import { Decoration, ViewPlugin } from "@codemirror/view";
import examples from "menuasm:examples";
import { columnOffset, publishedPlaces } from "./format.js";
import { attachIde } from "./ide.js";
import { chunked, escape, linkedDump, MAX_DUMP_ROWS } from "./link.js";
import { fromFragment, toFragment } from "./share.js";

// The pause after a keystroke before the program is assembled; a paste, a
// Format or an example is assembled at once.
const PAUSE_MS = 150;
const STAMP = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /;

const $ = (id) => document.getElementById(id);

// The colour band of each source line that has bytes (1 + its band, 0 for
// none), and the line whose bytes the pointer is on.
let lineBands = new Uint8Array();
let hotLine = 0;
const redraw = StateEffect.define();
const lineMarks = new Map();
const lineMark = (cls) => lineMarks.get(cls) ?? lineMarks.set(cls, Decoration.line({ class: cls })).get(cls);
const bandsPlugin = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = this.build(view);
    }
    update(u) {
      if (u.docChanged || u.viewportChanged || u.transactions.some((t) => t.effects.some((e) => e.is(redraw)))) {
        this.decorations = this.build(u.view);
      }
    }
    // The lines in sight only, so a long program costs what a screen does.
    build(view) {
      const marks = new RangeSetBuilder();
      for (const { from, to } of view.visibleRanges) {
        for (let at = from; at <= to; ) {
          const line = view.state.doc.lineAt(at);
          const band = lineBands[line.number] ?? 0;
          const cls = [band ? `band b${band - 1}` : "", line.number === hotLine ? "hot" : ""].join(" ").trim();
          if (cls !== "") marks.add(line.from, line.from, lineMark(cls));
          at = line.to + 1;
        }
      }
      return marks.finish();
    }
  },
  { decorations: (v) => v.decorations },
);

function editor(parent, text, label, extra = []) {
  return new EditorView({
    doc: text,
    parent,
    extensions: [
      basicSetup,
      lintGutter(),
      // Long lines wrap, so a narrow screen shows them whole.
      EditorView.lineWrapping,
      EditorView.contentAttributes.of({ "aria-label": label }),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) changed(u.transactions.some((t) => t.isUserEvent("input.type") || t.isUserEvent("delete")));
        else if (u.selectionSet) picked();
      }),
      ...extra,
    ],
  });
}

const views = {
  "main.asm": editor($("source"), "", "Source, main.asm", [bandsPlugin]),
  "flags.csv": editor($("flags"), "", "Flag table, flags.csv"),
};
attachIde(views, { diagnostics: early });
const program = () => ({ source: views["main.asm"].state.doc.toString(), flags: views["flags.csv"].state.doc.toString() });

// One program at a time in the workers; while they work, only the newest
// change waits, and answers to older programs are not drawn. asm-list's
// part runs in the worker that also formats, decodes and makes links, asm's
// in a second one beside it; a program's results are drawn when both parts
// are in.
const worker = new Worker("worker.js");
const asmWorker = new Worker("worker.js");
let parts = {};
let timer = 0;
let runs = 0;
let busy = false;
let waiting = null;
let bytes = new Uint8Array();
// Changes made to the editors; the page is "done" when the results shown
// are those of the latest one.
let edits = 0;
// When the latest change was made, for the time its check took.
let checkStarted = 0;
// The source sent to asm-fmt, while it works on it.
let formatting = null;
let formats = 0;

function changed(typed) {
  edits++;
  checkStarted = performance.now();
  document.documentElement.dataset.check = "checking";
  // What asm-fmt said is of the text before this change.
  if (formatting === null) note("", "");
  clearTimeout(timer);
  document.documentElement.dataset.state = "editing";
  timer = setTimeout(submit, typed ? PAUSE_MS : 0);
}

// The program goes to the workers; the one of asm-list's part then makes
// its link, deflated there and not on the page's thread. A program still
// waiting for the workers gets its link when it goes to them.
let links = 0;
function submit() {
  clearTimeout(timer);
  waiting = { ...program(), edits };
  next();
}

function next() {
  if (busy || waiting === null) return;
  busy = true;
  document.documentElement.dataset.state = "running";
  parts = {};
  const id = ++runs;
  worker.postMessage({ id, part: "list", link: ++links, ...waiting });
  asmWorker.postMessage({ id, part: "asm", ...waiting });
  waiting = null;
}

function answered(data) {
  if (data.id !== runs) return;
  parts[data.part] = data;
  const { asm, list } = parts;
  if (!asm || !list) return;
  busy = false;
  const failed = asm.failed ?? list.failed;
  const both = { id: data.id, edits: data.edits, asm: asm.asm, list: list.list, linked: list.linked, ms: Math.max(asm.ms, list.ms) };
  if (waiting === null) show(failed ? { edits: data.edits, failed } : both);
  next();
}
asmWorker.onmessage = ({ data }) => answered(data);

worker.onmessage = ({ data }) => {
  if (data.kind === "fragment") return linked(data);
  if (data.kind === "format") return formatted(data);
  if (data.kind === "disassemble") return disassembled(data);
  answered(data);
};

// The address follows the program, unless a newer link is on its way; a
// program too long for an address leaves none.
function linked({ id, fragment }) {
  if (id !== links || fragment === undefined) return;
  if (fragment !== "") history.replaceState(null, "", fragment);
  else history.replaceState(null, "", location.pathname + location.search);
}

// A pane's text, or its HTML from the worker with the lines it shows.
function fill(id, { text, lines, html, shown: given }) {
  const pre = $(id);
  if (html !== undefined) pre.innerHTML = html;
  else if (text.length < 4096) pre.textContent = text;
  else pre.innerHTML = chunked(escape(text).split(/(?<=\n)/));
  const shown = given ?? (text === "" ? 0 : text.split("\n").length - (text.endsWith("\n") ? 1 : 0));
  if (lines > shown) {
    const more = document.createElement("span");
    more.className = "more";
    more.textContent = `… ${lines - shown} more lines`;
    pre.append(more);
  }
}

// asm-list's places as the editor's diagnostics: from the column to the
// end of the word there; a place without a line marks the first line.
// An editor whose marks are those it shows already (as the editor moved
// them through the edits) is left alone, as an update of a long text
// costs a long moment of the page's thread.
function mark(places, paths = Object.keys(views)) {
  for (const path of paths) {
    const view = views[path];
    const doc = view.state.doc;
    const marks = places
      .filter((p) => p.path === path)
      .map((p) => {
        const line = doc.line(Math.min(Math.max(p.line ?? 1, 1), doc.lines));
        const from = line.from + columnOffset(line.text, p.column ?? 1);
        const word = /^\S*/.exec(line.text.slice(from - line.from))[0].length;
        return { from, to: from + word, severity: p.severity, message: p.message };
      });
    if (sameMarks(view.state, marks)) continue;
    view.dispatch(setDiagnostics(view.state, marks));
  }
}

const markKey = ({ from, to, severity, message }) => `${from} ${to} ${severity} ${message}`;
function sameMarks(state, marks) {
  const shown = [];
  forEachDiagnostic(state, (d, from, to) => shown.push(markKey({ ...d, from, to })));
  if (shown.length !== marks.length) return false;
  const wanted = marks.map(markKey);
  shown.sort();
  wanted.sort();
  return shown.every((k, i) => k === wanted[i]);
}

// The diagnostics that the language server published for an editor's
// present text: marked at once, in asm-list's words, with the status
// line's counts, while the whole program is assembled and listed for the
// panes (whose run then marks what asm-list said, which is the same). The
// page's "check" is "done" when the source's are in.
const MAX_MARKS = 1000;
const counts = new Map();
let shownEdits = -1;
function early(path, diagnostics) {
  if (shownEdits === edits) return;
  const places = publishedPlaces(path, diagnostics, { "main.asm": views["main.asm"].state.doc, "flags.csv": views["flags.csv"].state.doc });
  counts.set(path, {
    errors: places.filter((p) => p.severity === "error").length,
    warnings: places.filter((p) => p.severity === "warning").length,
  });
  const marking = performance.now();
  mark(places.slice(0, MAX_MARKS), [path]);
  document.documentElement.dataset.markMs = String(Math.round(performance.now() - marking));
  const total = (what) => [...counts.values()].reduce((n, c) => n + c[what], 0);
  const status = $("status");
  status.textContent = `asm-list: ${countsLine(total("errors"), total("warnings"))} · asm: assembling…`;
  status.className = total("errors") === 0 ? "" : "failed";
  if (path !== "main.asm") return;
  document.documentElement.dataset.check = "done";
  document.documentElement.dataset.checkMs = String(Math.round(performance.now() - checkStarted));
}

// The panes are drawn one a task, each laid out before the next, so that
// no drawing holds the page's thread long; a newer answer drops the steps
// left of an older one. The page is "done" when the last step is.
const steps = new MessageChannel();
let queued = [];
steps.port1.onmessage = () => {
  const step = queued.shift();
  if (step === undefined) return;
  step();
  // Laid out now, in this task, and not with the next step's pane.
  void document.body.offsetHeight;
  if (queued.length > 0) steps.port2.postMessage(null);
};
function draw(...next) {
  const wasIdle = queued.length === 0;
  queued = next;
  if (wasIdle) steps.port2.postMessage(null);
}

function show(data) {
  const status = $("status");
  if (data.failed) {
    if (data.edits === edits) document.documentElement.dataset.state = "done";
    status.textContent = `the assembler stopped: ${data.failed}`;
    status.className = "failed";
    return;
  }
  const { asm, list, linked, ms } = data;
  shownEdits = data.edits;
  if (data.edits === edits) document.documentElement.dataset.check = "done";
  document.documentElement.dataset.took = String(Math.round(ms));
  bytes = asm.bytes;
  mark(list.places);
  lineBands = linked.bands;
  views["main.asm"].dispatch({ effects: redraw.of(null) });
  $("bytes-note").textContent = `${bytes.length} bytes`;
  $("menus-note").textContent = `${linked.menuCount} menu${linked.menuCount === 1 ? "" : "s"}`;
  status.textContent = statusLine(asm, list, ms);
  status.className = asm.status === 0 && list.status === 0 ? "" : "failed";
  const download = $("download");
  download.disabled = asm.status !== 0;
  download.title = asm.status === 0 ? "main.bin (Ctrl+S)" : "asm failed: there is no .bin";
  $("decode-bytes").disabled = asm.status !== 0;
  const shown = asm.bytes;
  draw(
    () => fill("bytes", linkedDump(shown, linked.dumpRows, MAX_DUMP_ROWS)),
    () => fill("listing", linked.listing),
    () => {
      fill("diagnostics", list.diagnostics);
      const clean = list.places.length === 0;
      $("diagnostics").classList.toggle("clean", clean);
      if (clean) $("diagnostics").textContent = "no problems";
      fill("log", asm.log);
    },
    () => ($("menus").innerHTML = linked.menus || '<p class="more">no menu blocks</p>'),
    () => {
      hot(hotLine);
      picked();
      if (data.edits === edits) document.documentElement.dataset.state = "done";
    },
  );
}

// What asm and asm-list said, in asm-list's words: its first error when
// asm failed (asm's own message when asm-list has none), its count of
// errors and warnings (all of them, not only those marked), or "no
// problems".
function countsLine(errors, warnings) {
  const count = (n, severity) => (n === 0 ? "" : `${n} ${severity}${n === 1 ? "" : "s"}`);
  return [count(errors, "error"), count(warnings, "warning")].filter((c) => c !== "").join(", ") || "no problems";
}

function statusLine(asm, list, ms) {
  const checked = `asm-list: ${countsLine(list.errors, list.warnings)}`;
  const took = `${Math.round(ms)} ms`;
  if (asm.status === 0) return `asm: ${bytes.length} bytes, exit 0 · ${checked} · ${took}`;
  const first = list.places.find((p) => p.severity === "error");
  const said = first
    ? `${first.path}${first.line ? `:${first.line}:${first.column}` : ""}: error: ${first.message.split("\n")[0]}`
    : asm.log.text.split("\n").filter((l) => l !== "" && !STAMP.test(l)).pop() ?? "";
  return `asm: exit ${asm.status} · ${said} · ${checked} · ${took}`;
}

// A line and its bytes: the line the pointer is on (in the editor or in a
// pane) is hot everywhere; the cursor's line is picked in the panes, which
// scroll to it.
const linkedPanes = ["bytes", "listing", "menus"].map($);
function hot(line) {
  const changedLine = line !== hotLine;
  for (const pane of linkedPanes) for (const el of pane.querySelectorAll(".hot")) el.classList.remove("hot");
  hotLine = line;
  if (line > 0) for (const pane of linkedPanes) for (const el of pane.querySelectorAll(`[data-l="${line}"]`)) el.classList.add("hot");
  if (changedLine) views["main.asm"].dispatch({ effects: redraw.of(null) });
}

function picked() {
  const view = views["main.asm"];
  const line = view.state.doc.lineAt(view.state.selection.main.head).number;
  for (const pane of linkedPanes) {
    for (const el of pane.querySelectorAll(".picked")) el.classList.remove("picked");
    const found = pane.querySelectorAll(`[data-l="${line}"]`);
    for (const el of found) el.classList.add("picked");
    if (found.length > 0) inSight(pane, found[0]);
  }
}

// Scrolls `pane` (not the page) so that `el` is in it. Inside a block of
// lines not yet laid out, first to the block, then, once it is drawn, to
// the element.
function inSight(pane, el, again = true) {
  const block = el.closest(".chunk");
  const target = block && el.getClientRects().length === 0 ? block : el;
  const box = pane.getBoundingClientRect();
  const at = target.getBoundingClientRect();
  if (at.top < box.top || at.bottom > box.bottom) pane.scrollTop += at.top - box.top - pane.clientHeight / 3;
  if (target !== el && again) requestAnimationFrame(() => requestAnimationFrame(() => inSight(pane, el, false)));
}

function toLine(line) {
  const view = views["main.asm"];
  const at = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
  view.dispatch({ selection: { anchor: at.from }, scrollIntoView: true });
  view.focus();
}

views["main.asm"].contentDOM.addEventListener("mousemove", (e) => {
  const view = views["main.asm"];
  const at = view.posAtCoords({ x: e.clientX, y: e.clientY });
  hot(at === null ? 0 : view.state.doc.lineAt(at).number);
});
views["main.asm"].contentDOM.addEventListener("mouseleave", () => hot(0));
for (const pane of linkedPanes) {
  pane.addEventListener("mouseover", (e) => hot(Number(e.target.closest?.("[data-l]")?.dataset.l ?? 0)));
  pane.addEventListener("mouseleave", () => hot(0));
  pane.addEventListener("click", (e) => {
    const to = e.target.closest?.("[data-line]") ?? e.target.closest?.("[data-l]");
    if (to) toLine(Number(to.dataset.line ?? to.dataset.l));
  });
}

$("download").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = "main.bin";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

// Format: asm-fmt's layout replaces the source, unless the source was
// edited while asm-fmt worked on it; a source it refuses stays as it is,
// with asm-fmt's error beside the button.
$("format").addEventListener("click", () => {
  const doc = views["main.asm"].state.doc;
  formatting = { id: ++formats, doc, source: doc.toString() };
  note("formatting…", "");
  document.documentElement.dataset.format = "working";
  worker.postMessage({ kind: "format", id: formatting.id, source: formatting.source });
});

function note(text, className, title = "") {
  const el = $("format-note");
  el.textContent = text;
  el.className = className;
  el.title = title;
}

function formatted({ id, change, same, error, status, failed }) {
  if (formatting === null || id !== formatting.id) return;
  const { doc } = formatting;
  formatting = null;
  document.documentElement.dataset.format = "done";
  const view = views["main.asm"];
  if (failed) return note(`asm-fmt stopped: ${failed}`, "failed");
  if (status !== 0) return note(error.split("\n")[0], "failed", error);
  // A document is changed only by a new one, so the same one is the text
  // that was formatted.
  if (view.state.doc !== doc) return note("the source changed meanwhile: not formatted", "failed");
  if (same) return note("already formatted", "ok");
  // Only the part that changed, so that the cursor stays where it was in
  // what comes before it.
  view.dispatch({ changes: change });
  note("formatted", "ok");
}

// The decoder: asm-dis on a .bin that the user opens (with the button, or
// dropped anywhere but on an editor, which takes a dropped file as text) or
// on the program's bytes. What was opened stays, so that --raw decodes it
// again; Load puts the decoded source in the editor. Only the answer to the
// latest request is shown.
let binary = null;
let decoded = null;
let decodes = 0;

function decode(next) {
  binary = next ?? binary;
  if (binary === null) return;
  decoded = null;
  $("load-source").disabled = true;
  disNote(`decoding ${binary.name}…`, "");
  document.documentElement.dataset.decode = "working";
  // A file is read in the worker; bytes are copied, and stay the page's.
  worker.postMessage({ kind: "disassemble", id: ++decodes, ...binary, raw: $("raw").checked });
}

function disNote(text, className) {
  const el = $("dis-note");
  el.textContent = text;
  el.className = className;
}

function disassembled(data) {
  if (data.id !== decodes) return;
  document.documentElement.dataset.decode = "done";
  if (data.failed || data.refused) {
    fill("dis", { text: "", lines: 0 });
    fill("dis-messages", { text: "", lines: 0 });
    if (data.failed) return disNote(`asm-dis stopped: ${data.failed}`, "failed");
    return disNote(`${data.name}: ${data.size} bytes, ${data.refused}; asm-dis has no such limit`, "failed");
  }
  decoded = data;
  fill("dis", data.shown);
  fill("dis-messages", data.messages);
  const lines = `${data.shown.lines} line${data.shown.lines === 1 ? "" : "s"}`;
  const what = `${data.name}: ${data.size} bytes, ${lines}`;
  if (data.status === 0) disNote(`${what} · asm-dis exit 0 · ${Math.round(data.ms)} ms`, "ok");
  // Its error is shown above the source.
  else disNote(`${what} · asm-dis exit ${data.status}`, "failed");
  $("load-source").disabled = data.text === "";
}

$("open-bin").addEventListener("click", () => $("bin-file").click());
$("bin-file").addEventListener("change", (e) => {
  const [file] = e.target.files;
  // Cleared, so that choosing the same file again decodes it again.
  e.target.value = "";
  if (file) decode({ name: file.name, input: file });
});
$("decode-bytes").addEventListener("click", () => decode({ name: "main.bin", input: bytes }));
$("raw").addEventListener("change", () => decode());

const dropsHere = (e) => !e.target.closest?.(".cm-editor") && e.dataTransfer?.types.includes("Files");
const dropping = (on) => $("decoder").classList.toggle("dropping", on);
document.addEventListener("dragover", (e) => {
  if (!dropsHere(e)) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = "copy";
  dropping(true);
});
document.addEventListener("dragleave", (e) => e.relatedTarget === null && dropping(false));
document.addEventListener("drop", (e) => {
  dropping(false);
  if (!dropsHere(e)) return;
  // Not opened by the browser in place of the page.
  e.preventDefault();
  const [file] = e.dataTransfer.files;
  if (file) decode({ name: file.name, input: file });
});

// The decoded source replaces the program: it assembles without -f to the
// bytes decoded (its flags are numbers), so a flag table goes with it.
$("load-source").addEventListener("click", () => {
  if (decoded === null) return;
  const table = views["flags.csv"];
  const emptied = table.state.doc.length > 0;
  for (const [path, text] of [["main.asm", decoded.text], ["flags.csv", ""]]) {
    const view = views[path];
    if (view.state.doc.toString() !== text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }
  }
  disNote(`${decoded.name} is in the editor${emptied ? "; the flag table was emptied, as the decoded flags are numbers" : ""}`, "ok");
});

// Puts a program in the editors, each changed only where it differs.
function load({ source, flags }) {
  for (const [path, text] of [["main.asm", source], ["flags.csv", flags]]) {
    const view = views[path];
    if (view.state.doc.toString() !== text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }
  }
}

// A link opened in this tab, or a fragment edited by hand.
window.addEventListener("hashchange", async () => {
  const p = await fromFragment(location.hash);
  if (p !== null) load(p);
});

// The shipped examples, each with its table.
const picker = $("example");
for (const [i, e] of examples.entries()) picker.add(new Option(e.flags === "" ? e.name : `${e.name} (with ${e.table})`, String(i)));
picker.addEventListener("change", () => {
  const e = examples[Number(picker.value)];
  if (e) load(e);
});

// Share: the link of the program as it stands, in the address and on the
// clipboard; where the clipboard is refused, the link is shown to copy.
$("share").addEventListener("click", async () => {
  const fragment = await toFragment(program());
  const shareNote = $("share-note");
  if (fragment.length > 1 << 20) {
    shareNote.textContent = "the program is too long for a link";
    return;
  }
  history.replaceState(null, "", fragment);
  links++;
  try {
    await navigator.clipboard.writeText(location.href);
    shareNote.textContent = "link copied";
  } catch {
    shareNote.textContent = "copy the link from the address bar";
  }
});

// Keys: Ctrl+Enter assembles now, Ctrl+S downloads the .bin, Shift+Alt+F
// formats; taken before the editors see them.
document.addEventListener(
  "keydown",
  (e) => {
    const ctrl = e.ctrlKey || e.metaKey;
    let act = null;
    if (ctrl && !e.altKey && !e.shiftKey && e.key === "Enter") act = submit;
    else if (ctrl && !e.altKey && !e.shiftKey && e.key.toLowerCase() === "s") act = () => $("download").disabled || $("download").click();
    else if (e.shiftKey && e.altKey && !ctrl && e.code === "KeyF") act = () => $("format").click();
    if (act === null) return;
    e.preventDefault();
    e.stopPropagation();
    act();
  },
  { capture: true },
);

// The bar between the editors and the results: dragged, or moved with the
// arrow keys, it gives one side more room.
const split = $("split");
function splitAt(percent) {
  const p = Math.min(80, Math.max(20, Math.round(percent)));
  document.querySelector("main").style.setProperty("--left", `${p}fr`);
  document.querySelector("main").style.setProperty("--right", `${100 - p}fr`);
  split.setAttribute("aria-valuenow", String(p));
}
split.addEventListener("keydown", (e) => {
  const now = Number(split.getAttribute("aria-valuenow"));
  const to = { ArrowLeft: now - 5, ArrowRight: now + 5, Home: 20, End: 80 }[e.key];
  if (to === undefined) return;
  e.preventDefault();
  splitAt(to);
});
split.addEventListener("pointerdown", (e) => {
  split.setPointerCapture(e.pointerId);
  const box = document.querySelector("main").getBoundingClientRect();
  const move = (m) => splitAt(((m.clientX - box.left) / box.width) * 100);
  split.addEventListener("pointermove", move);
  split.addEventListener("pointerup", () => split.removeEventListener("pointermove", move), { once: true });
});

// Under each result pane, a bar that makes it taller or shorter: dragged,
// or with the arrow keys when focused (Home and End for the least and the
// most), in ems.
for (const section of document.querySelectorAll(".results section")) {
  const grip = document.createElement("div");
  const title = section.querySelector("h2").firstChild.textContent.trim();
  Object.assign(grip, { className: "grip", tabIndex: 0 });
  grip.setAttribute("role", "separator");
  grip.setAttribute("aria-orientation", "horizontal");
  grip.setAttribute("aria-label", `Resize the ${title} pane`);
  grip.setAttribute("aria-valuemin", "4");
  grip.setAttribute("aria-valuemax", "80");
  const em = () => parseFloat(getComputedStyle(section).fontSize);
  const sizeTo = (ems) => {
    const to = Math.min(80, Math.max(4, Math.round(ems)));
    section.style.height = `${to}em`;
    grip.setAttribute("aria-valuenow", String(to));
  };
  grip.setAttribute("aria-valuenow", String(Math.round(section.getBoundingClientRect().height / em())));
  grip.addEventListener("keydown", (e) => {
    const now = Number(grip.getAttribute("aria-valuenow"));
    const to = { ArrowUp: now - 2, ArrowDown: now + 2, Home: 4, End: 80 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    sizeTo(to);
  });
  grip.addEventListener("pointerdown", (e) => {
    grip.setPointerCapture(e.pointerId);
    const top = section.getBoundingClientRect().top;
    const move = (m) => sizeTo((m.clientY - top) / em());
    grip.addEventListener("pointermove", move);
    grip.addEventListener("pointerup", () => grip.removeEventListener("pointermove", move), { once: true });
  });
  section.after(grip);
}

// The program of the link, else the first example.
(async () => {
  const p = (await fromFragment(location.hash)) ?? examples[0];
  if (p === examples[0]) picker.value = "0";
  load(p);
  submit();
})();
