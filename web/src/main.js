// The playground page: two editors (the source and the optional flag table),
// the worker that assembles and lists what they hold a moment after each
// change, and the panes that show the results. The program is kept in the
// address's fragment, so the address is a link to it.
import { basicSetup, EditorView } from "codemirror";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import example from "../../examples/menu.asm";
import { change, columnOffset } from "./format.js";
import { fromFragment, toFragment } from "./share.js";

// Past this, the address would be too long for browsers to keep.
const MAX_FRAGMENT = 1 << 20;
const PAUSE_MS = 150;
const STAMP = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /;

const $ = (id) => document.getElementById(id);

function editor(parent, text) {
  return new EditorView({
    doc: text,
    parent,
    extensions: [basicSetup, lintGutter(), EditorView.updateListener.of((u) => u.docChanged && changed())],
  });
}

const initial = fromFragment(location.hash) ?? { source: example, flags: "" };
const views = { "main.asm": editor($("source"), initial.source), "flags.csv": editor($("flags"), initial.flags) };
const program = () => ({ source: views["main.asm"].state.doc.toString(), flags: views["flags.csv"].state.doc.toString() });

// One program at a time in the worker; while it works, only the newest
// change waits, and answers to older programs are not drawn.
const worker = new Worker("worker.js");
let timer = 0;
let runs = 0;
let busy = false;
let waiting = null;
let bytes = new Uint8Array();
// Changes made to the editors; the page is "done" when the results shown
// are those of the latest one.
let edits = 0;
// The source sent to asm-fmt, while it works on it.
let formatting = null;
let formats = 0;

function changed() {
  edits++;
  // What asm-fmt said is of the text before this change.
  if (formatting === null) note("", "");
  clearTimeout(timer);
  document.documentElement.dataset.state = "editing";
  timer = setTimeout(submit, PAUSE_MS);
}

function submit() {
  const p = program();
  // Base64 makes four characters of three bytes, and a character is at
  // least one byte: a longer program is not encoded only to be dropped.
  const fragment = ((p.source.length + p.flags.length) * 4) / 3 <= MAX_FRAGMENT ? toFragment(p) : "";
  if (fragment !== "" && fragment.length <= MAX_FRAGMENT) history.replaceState(null, "", fragment);
  else history.replaceState(null, "", location.pathname + location.search);
  waiting = { ...p, edits };
  next();
}

function next() {
  if (busy || waiting === null) return;
  busy = true;
  document.documentElement.dataset.state = "running";
  worker.postMessage({ id: ++runs, ...waiting });
  waiting = null;
}

worker.onmessage = ({ data }) => {
  if (data.kind === "format") {
    formatted(data);
    return;
  }
  busy = false;
  if (waiting === null) show(data);
  next();
};

function fill(id, { text, lines }) {
  const pre = $(id);
  pre.textContent = text;
  const shown = text === "" ? 0 : text.split("\n").length - (text.endsWith("\n") ? 1 : 0);
  if (lines > shown) {
    const more = document.createElement("span");
    more.className = "more";
    more.textContent = `… ${lines - shown} more lines`;
    pre.append(more);
  }
}

// asm-list's places as the editor's diagnostics: from the column to the
// end of the word there; a place without a line marks the first line.
// An editor with no marks before and none now is left alone, as an update
// of a long text costs a long moment of the page's thread.
const marked = new Map();
function mark(places) {
  for (const [path, view] of Object.entries(views)) {
    const doc = view.state.doc;
    const marks = places
      .filter((p) => p.path === path)
      .map((p) => {
        const line = doc.line(Math.min(Math.max(p.line ?? 1, 1), doc.lines));
        const from = line.from + columnOffset(line.text, p.column ?? 1);
        const word = /^\S*/.exec(line.text.slice(from - line.from))[0].length;
        return { from, to: from + word, severity: p.severity, message: p.message };
      });
    if (marks.length === 0 && !marked.get(path)) continue;
    marked.set(path, marks.length > 0);
    view.dispatch(setDiagnostics(view.state, marks));
  }
}

function show(data) {
  const status = $("status");
  if (data.edits === edits) document.documentElement.dataset.state = "done";
  if (data.failed) {
    status.textContent = `the assembler stopped: ${data.failed}`;
    status.className = "failed";
    return;
  }
  const { asm, list, ms } = data;
  bytes = asm.bytes;
  fill("bytes", asm.dump);
  fill("listing", list.listing);
  fill("diagnostics", list.diagnostics);
  fill("log", asm.log);
  mark(list.places);
  $("bytes-note").textContent = `${bytes.length} bytes`;
  const count = (severity) => {
    const n = list.places.filter((p) => p.severity === severity).length;
    return `${n} ${severity}${n === 1 ? "" : "s"}`;
  };
  const checked = `asm-list: ${count("error")}, ${count("warning")}`;
  const took = `${Math.round(ms.asm + ms.list)} ms`;
  if (asm.status === 0) {
    status.textContent = `asm: ${bytes.length} bytes, exit 0 · ${checked} · ${took}`;
  } else {
    const message = asm.log.text.split("\n").filter((l) => l !== "" && !STAMP.test(l)).pop() ?? "";
    status.textContent = `asm: exit ${asm.status}: ${message} · ${checked} · ${took}`;
  }
  status.className = asm.status === 0 ? "" : "failed";
  const download = $("download");
  download.disabled = asm.status !== 0;
  download.title = asm.status === 0 ? "main.bin" : "asm failed: there is no .bin";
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
  formatting = { id: ++formats, source: views["main.asm"].state.doc.toString() };
  note("formatting…", "");
  document.documentElement.dataset.format = "working";
  worker.postMessage({ kind: "format", ...formatting });
});

function note(text, className, title = "") {
  const el = $("format-note");
  el.textContent = text;
  el.className = className;
  el.title = title;
}

function formatted({ id, text, error, status, failed }) {
  if (formatting === null || id !== formatting.id) return;
  const { source } = formatting;
  formatting = null;
  document.documentElement.dataset.format = "done";
  const view = views["main.asm"];
  if (failed) return note(`asm-fmt stopped: ${failed}`, "failed");
  if (status !== 0) return note(error.split("\n")[0], "failed", error);
  if (view.state.doc.toString() !== source) return note("the source changed meanwhile: not formatted", "failed");
  if (text === source) return note("already formatted", "ok");
  // Only the part that changed, so that the cursor stays where it was in
  // what comes before it.
  view.dispatch({ changes: change(source, text) });
  note("formatted", "ok");
}

// A link opened in this tab, or a fragment edited by hand.
window.addEventListener("hashchange", () => {
  const p = fromFragment(location.hash);
  if (p === null) return;
  for (const [path, text] of [["main.asm", p.source], ["flags.csv", p.flags]]) {
    const view = views[path];
    if (view.state.doc.toString() !== text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }
  }
});

submit();
