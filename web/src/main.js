// The playground page: two editors (the source and the optional flag table),
// the worker that assembles and lists what they hold a moment after each
// change, and the panes that show the results; the decoder's pane, which
// shows asm-dis's source of a .bin (or of the program's bytes). The program
// is kept in the address's fragment, so the address is a link to it.
import { basicSetup, EditorView } from "codemirror";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import example from "../../examples/menu.asm";
import { change, columnOffset } from "./format.js";
import { attachIde } from "./ide.js";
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
attachIde(views);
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
  if (data.kind === "format") return formatted(data);
  if (data.kind === "disassemble") return disassembled(data);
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
  const took = `${Math.round(ms)} ms`;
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
  $("decode-bytes").disabled = asm.status !== 0;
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
