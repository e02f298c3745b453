// The editors' features from asm-lsp's server, run in a worker
// (lsp-worker.js): this file only turns the protocol's answers into
// CodeMirror's terms, and knows nothing of the language. The source is the
// open document main.asm, and the flag table's text is the file flags.csv
// beside it, written anew on each change of the table's editor.
//
//   attachIde({ "main.asm": sourceView, "flags.csv": tableView }, {
//     // The diagnostics the server published for an editor's present text.
//     diagnostics(path, list) {},
//   });
//
// What the source's editor gains: highlighting from the server's semantic
// tokens (of the lines in view), hovers (the menu preview on an entry),
// completion, quick fixes (a light bulb by the line, Ctrl+. at the caret),
// rename (F2), go to a flag's record in the table's editor (F12 or
// Ctrl+click), folds of menu batches and comment runs, and the bytes'
// offsets at the ends of lines (the "offsets" switch above the editor).
// Every request is answered in the worker, so the page's thread only draws.
import { foldedRanges, foldEffect, foldService, unfoldEffect } from "@codemirror/language";
import { EditorState, RangeSetBuilder, StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, gutter, GutterMarker, hoverTooltip, keymap, showPanel, showTooltip, ViewPlugin, WidgetType } from "@codemirror/view";

const SOURCE = "file:///playground/main.asm";
const TABLE = "file:///playground/flags.csv";
// How long after a change the server is asked again for what is drawn.
const PAUSE_MS = 60;
const FOLD_PAUSE_MS = 300;

class Client {
  constructor(url) {
    this.worker = new Worker(url);
    this.pending = new Map();
    this.ids = 0;
    // A worker that cannot start (its module did not load) answers every
    // request, from then on, with the failure: the editor stays as it is.
    this.failure = null;
    this.worker.onerror = (e) => {
      this.failure = e.message || "the language server did not start";
      for (const done of this.pending.values()) done({ error: { message: this.failure } });
      this.pending.clear();
    };
    // The server's notifications that the page takes: its diagnostics.
    this.notified = () => {};
    this.worker.onmessage = ({ data }) => {
      for (const m of data) {
        if (m.method !== undefined && m.id === undefined) {
          this.notified(m);
          continue;
        }
        const done = this.pending.get(m.id);
        if (done && m.method === undefined) {
          this.pending.delete(m.id);
          done(m);
        }
      }
    };
  }

  // Resolves to the answer's result, or to null when the server refused
  // (then `failed` is called with its reason).
  async request(method, params, failed = () => {}) {
    const id = ++this.ids;
    if (this.failure !== null) {
      failed(this.failure);
      return null;
    }
    const answer = await new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.worker.postMessage({ message: { jsonrpc: "2.0", id, method, params } });
    });
    if (answer.error) {
      failed(answer.error.message);
      return null;
    }
    return answer.result ?? null;
  }

  notify(method, params) {
    this.worker.postMessage({ message: { jsonrpc: "2.0", method, params } });
  }

  table(text) {
    this.worker.postMessage({ table: text });
  }
}

// Positions: the protocol's and CodeMirror's both count UTF-16 units.
const offsetOf = (doc, { line, character }) => {
  if (line >= doc.lines) return doc.length;
  const l = doc.line(line + 1);
  return Math.min(l.from + character, l.to);
};
const positionOf = (doc, offset) => {
  const l = doc.lineAt(offset);
  return { line: l.number - 1, character: offset - l.from };
};
const rangeOf = (doc, from, to) => ({ start: positionOf(doc, from), end: positionOf(doc, to) });

// A hover's or a completion's Markdown as the server writes it: paragraphs,
// "- " lists and `code`; built as elements, never as HTML.
function markdown(text) {
  const box = document.createElement("div");
  box.className = "cm-ide-doc";
  let list = null;
  const inline = (parent, line) => {
    line.split("`").forEach((part, k) => {
      if (part === "") return;
      const el = k % 2 === 1 ? document.createElement("code") : document.createTextNode(part);
      if (k % 2 === 1) el.textContent = part;
      parent.append(el);
    });
  };
  for (const line of text.split("\n")) {
    if (line.startsWith("- ")) {
      if (list === null) box.append((list = document.createElement("ul")));
      const item = document.createElement("li");
      inline(item, line.slice(2));
      list.append(item);
      continue;
    }
    list = null;
    if (line.trim() === "") continue;
    const p = document.createElement("p");
    inline(p, line);
    box.append(p);
  }
  return box;
}

function hasFold(state, { from, to }) {
  let found = false;
  foldedRanges(state).between(from, to, (a, b) => {
    found ||= a === from && b === to;
  });
  return found;
}

const decorationsField = (effect) =>
  StateField.define({
    create: () => Decoration.none,
    update(value, tr) {
      for (const e of tr.effects) if (e.is(effect)) return e.value;
      return tr.docChanged ? value.map(tr.changes) : value;
    },
    provide: (f) => EditorView.decorations.from(f),
  });

// The lines in view, as a range of the protocol.
function visibleRange(view) {
  const { from, to } = view.viewport;
  const doc = view.state.doc;
  return { start: { line: doc.lineAt(from).number - 1, character: 0 }, end: positionOf(doc, doc.lineAt(to).to) };
}

class Hint extends WidgetType {
  constructor(label) {
    super();
    this.label = label;
  }
  eq(other) {
    return other.label === this.label;
  }
  toDOM() {
    const el = document.createElement("span");
    el.className = "cm-ide-inlay";
    el.textContent = this.label;
    return el;
  }
}

class Bulb extends GutterMarker {
  constructor(line) {
    super();
    this.line = line;
  }
  eq(other) {
    return other.line === this.line;
  }
  toDOM() {
    const el = document.createElement("span");
    el.className = "cm-ide-bulb";
    el.textContent = "💡";
    el.title = "quick fixes (Ctrl+.)";
    return el;
  }
}

// The classes' colours keep a contrast of 4.5 or more on every colour band
// of the source lines, the cursor's line included, light or dark.
function darkTokens(prefix) {
  const colours = { comment: "#b0b8c0", keyword: "#8fc5ff", macro: "#c9b3f7", number: "#ffab70", variable: "#85e89d", enumMember: "#ff9e9e" };
  return Object.fromEntries(Object.entries(colours).map(([type, color]) => [`${prefix}.cm-tok-${type}`, { color }]));
}

const theme = EditorView.baseTheme({
  ".cm-tok-comment": { color: "#50575e", fontStyle: "italic" },
  ".cm-tok-keyword": { color: "#0049a3", fontWeight: "bold" },
  ".cm-tok-macro": { color: "#6b21d6", fontWeight: "bold" },
  ".cm-tok-number": { color: "#8a4300" },
  ".cm-tok-variable": { color: "#145e27" },
  ".cm-tok-enumMember": { color: "#a01b24" },
  ".cm-tok-invalid": { textDecoration: "underline wavy #d73a49" },
  // Dark colours under the editor's dark theme and under the system's.
  ...darkTokens("&dark "),
  "@media (prefers-color-scheme: dark)": darkTokens(""),
  ".cm-ide-inlay": { opacity: "0.65", fontSize: "85%", padding: "0 0.3em", border: "1px solid currentColor", borderRadius: "3px" },
  ".cm-ide-bulb": { cursor: "pointer", fontSize: "80%" },
  ".cm-ide-doc": { maxWidth: "min(40em, 90vw)", padding: "0.2em 0.5em", overflowWrap: "anywhere" },
  ".cm-ide-doc p, .cm-ide-doc ul": { margin: "0.2em 0" },
  ".cm-ide-doc ul": { paddingLeft: "1.2em" },
  ".cm-ide-menu": { display: "flex", flexDirection: "column", padding: "0.2em" },
  ".cm-ide-menu button": { textAlign: "left", font: "inherit", background: "none", border: "none", padding: "0.2em 0.5em" },
  ".cm-ide-menu button:focus": { outline: "2px solid Highlight" },
  ".cm-ide-rename": { padding: "0.3em" },
  ".cm-ide-rename input": { font: "inherit" },
  ".cm-ide-bar": { display: "flex", flexWrap: "wrap", gap: "0 1em", padding: "0.1em 0.5em", alignItems: "center" },
  ".cm-ide-said": { flex: "1" },
});

export function attachIde(views, { diagnostics = () => {} } = {}) {
  const source = views["main.asm"];
  const table = views["flags.csv"];
  const client = new Client("lsp-worker.js");
  // Those of an older text than the editor's are dropped: a newer list is
  // on its way.
  client.notified = ({ method, params }) => {
    if (method !== "textDocument/publishDiagnostics") return;
    const pane = [...panes.values()].find((p) => p.uri === params.uri);
    if (pane && params.version === pane.version) diagnostics(pane.uri === SOURCE ? "main.asm" : "flags.csv", params.diagnostics);
  };
  let legend = [];
  // Each editor's document as the server has it, and the count of changes
  // to what is drawn in it (the table's change the source's too).
  const panes = new Map([
    [source, { view: source, uri: SOURCE, version: 1, generation: 0, timer: 0 }],
    [table, { view: table, uri: TABLE, version: 1, generation: 0, timer: 0 }],
  ]);
  let hints = false;

  const setTokens = StateEffect.define();
  const setHints = StateEffect.define();
  const setFolds = StateEffect.define();
  const setBulbs = StateEffect.define();
  const setPopup = StateEffect.define();
  const tokens = decorationsField(setTokens);
  const inlays = decorationsField(setHints);
  const folds = StateField.define({
    create: () => new Map(),
    update: (value, tr) => tr.effects.find((e) => e.is(setFolds))?.value ?? value,
  });
  const bulbs = StateField.define({
    create: () => new Map(),
    update: (value, tr) => tr.effects.find((e) => e.is(setBulbs))?.value ?? (tr.docChanged ? new Map() : value),
  });
  // The one open popup: the quick fixes' menu or the rename box.
  const popup = StateField.define({
    create: () => null,
    update(value, tr) {
      for (const e of tr.effects) if (e.is(setPopup)) return e.value;
      if (value && tr.docChanged) return null;
      return value;
    },
    provide: (f) => showTooltip.from(f),
  });

  // The message line under the switches: what a request could not do.
  let said = null;
  const say = (text) => {
    if (said) said.textContent = text;
  };
  const bar = () => {
    const dom = document.createElement("div");
    dom.className = "cm-ide-bar";
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.className = "cm-ide-offsets";
    box.addEventListener("change", () => {
      hints = box.checked;
      client.notify("workspace/didChangeConfiguration", { settings: { menuasm: { inlayHints: hints } } });
      refresh(source, true);
    });
    label.append(box, " offsets and sizes at the ends of lines");
    said = document.createElement("span");
    said.className = "cm-ide-said";
    said.setAttribute("role", "status");
    dom.append(label, said);
    return { dom, top: true };
  };

  const doc = () => ({ uri: SOURCE });
  const at = (view, pos) => ({ textDocument: doc(), position: positionOf(view.state.doc, pos) });

  // What is drawn from the server, asked again a moment after each change
  // and each scroll; an answer about an older text is dropped.
  function refresh(view, changed = false) {
    const pane = panes.get(view);
    if (changed) pane.generation++;
    document.documentElement.dataset.ide = "busy";
    document.documentElement.dataset.ideDrawn = "busy";
    clearTimeout(pane.timer);
    pane.timer = setTimeout(() => (view === source ? draw(view) : drawTable(view)), PAUSE_MS);
  }
  // Until each editor's drawing is of its present text.
  const settled = () => {
    const all = [...panes.values()];
    // "drawn": the tokens, fixes and hints; "ready": the folds too.
    if (all.every((p) => p.drawn === p.generation)) document.documentElement.dataset.ideDrawn = "ready";
    if (all.every((p) => p.drawn === p.generation && (p.view !== source || p.folded === p.generation)))
      document.documentElement.dataset.ide = "ready";
  };
  const tokenMarks = (d, toks) => {
    const marks = new RangeSetBuilder();
    const data = toks?.data ?? [];
    for (let k = 0, line = 0, start = 0; k + 4 < data.length; k += 5) {
      line += data[k];
      start = data[k] === 0 ? start + data[k + 1] : data[k + 1];
      const from = offsetOf(d, { line, character: start });
      const type = legend[data[k + 3]] ?? "unknown";
      marks.add(from, Math.min(from + data[k + 2], d.length), Decoration.mark({ class: `cm-tok-${type}` }));
    }
    return marks.finish();
  };
  async function drawTable(view) {
    const pane = panes.get(view);
    const asked = pane.generation;
    const toks = await client.request("textDocument/semanticTokens/range", { textDocument: { uri: TABLE }, range: visibleRange(view) });
    if (asked !== pane.generation) return;
    view.dispatch({ effects: setTokens.of(tokenMarks(view.state.doc, toks)) });
    pane.drawn = asked;
    settled();
  }
  // The folds, which are of the whole text, wait for a longer pause: on a
  // long program they take the server longer than all the rest.
  let foldTimer = 0;
  async function drawFolds(view, asked) {
    const folded = await client.request("textDocument/foldingRange", { textDocument: doc() });
    if (asked !== panes.get(view).generation) return;
    const foldMap = new Map();
    for (const f of folded ?? []) foldMap.set(f.startLine, f.endLine);
    view.dispatch({ effects: setFolds.of(foldMap) });
    // A fold made and undone, of a range no fold has (folds start at a
    // line's end): the fold gutter looks again at what can fold, which it
    // does only when the folds or the text change.
    const nudge = { from: 0, to: 1 };
    if (view.state.doc.length > 1 && !hasFold(view.state, nudge)) {
      view.dispatch({ effects: foldEffect.of(nudge) });
      view.dispatch({ effects: unfoldEffect.of(nudge) });
    }
    panes.get(view).folded = asked;
    settled();
  }
  async function draw(view) {
    const pane = panes.get(view);
    const asked = pane.generation;
    if (pane.folded !== asked) {
      clearTimeout(foldTimer);
      foldTimer = setTimeout(() => drawFolds(view, asked), FOLD_PAUSE_MS);
    }
    const range = visibleRange(view);
    const [toks, actions, hinted] = await Promise.all([
      client.request("textDocument/semanticTokens/range", { textDocument: doc(), range }),
      client.request("textDocument/codeAction", { textDocument: doc(), range, context: { diagnostics: [], only: ["quickfix"] } }),
      hints ? client.request("textDocument/inlayHint", { textDocument: doc(), range }) : [],
    ]);
    if (asked !== pane.generation) return;
    const d = view.state.doc;
    const widgets = new RangeSetBuilder();
    for (const h of (hinted ?? []).slice().sort((a, b) => offsetOf(d, a.position) - offsetOf(d, b.position))) {
      const label = typeof h.label === "string" ? h.label : h.label.map((p) => p.value).join("");
      widgets.add(offsetOf(d, h.position), offsetOf(d, h.position), Decoration.widget({ widget: new Hint(label), side: 1 }));
    }
    const bulbMap = new Map();
    for (const a of actions ?? []) {
      const line = a.diagnostics?.[0]?.range.start.line;
      if (line !== undefined) bulbMap.set(line, true);
    }
    view.dispatch({ effects: [setTokens.of(tokenMarks(d, toks)), setHints.of(widgets.finish()), setBulbs.of(bulbMap)] });
    pane.drawn = asked;
    settled();
  }

  // Edits from the server (a quick fix, a rename): each document's edits
  // are ranges of its text as the server has it, which is the editor's.
  function apply(edit) {
    const changes = edit?.changes ?? {};
    for (const [uri, edits] of Object.entries(changes)) {
      const view = uri === SOURCE ? source : uri === TABLE ? table : null;
      if (view === null) continue;
      const d = view.state.doc;
      view.dispatch({
        changes: edits.map((e) => ({ from: offsetOf(d, e.range.start), to: offsetOf(d, e.range.end), insert: e.newText })),
        userEvent: "input.ide",
      });
    }
  }

  function popupAt(view, pos, build) {
    view.dispatch({ effects: setPopup.of({ pos, above: false, create: () => ({ dom: build(), mount: focusFirst }) }) });
  }
  const focusFirst = () => requestAnimationFrame(() => document.querySelector(".cm-ide-menu button, .cm-ide-rename input")?.focus());
  const closePopup = (view) => {
    view.dispatch({ effects: setPopup.of(null) });
    view.focus();
  };

  // Quick fixes of the line `line` (0-based), as a menu at `pos`.
  async function fixes(view, line, pos) {
    const d = view.state.doc;
    const l = d.line(line + 1);
    const actions = await client.request("textDocument/codeAction", {
      textDocument: doc(),
      range: rangeOf(d, l.from, l.to),
      context: { diagnostics: [], only: ["quickfix"] },
    });
    if (!actions || actions.length === 0) return say(`no quick fix on line ${line + 1}`);
    say("");
    popupAt(view, pos, () => {
      const menu = document.createElement("div");
      menu.className = "cm-ide-menu";
      menu.setAttribute("role", "menu");
      menu.setAttribute("aria-label", "quick fixes");
      for (const a of actions) {
        const b = document.createElement("button");
        b.type = "button";
        b.setAttribute("role", "menuitem");
        b.textContent = a.title;
        b.addEventListener("click", () => {
          closePopup(view);
          apply(a.edit);
        });
        menu.append(b);
      }
      menu.addEventListener("keydown", (e) => {
        const items = [...menu.querySelectorAll("button")];
        const k = items.indexOf(document.activeElement);
        if (e.key === "Escape") closePopup(view);
        else if (e.key === "ArrowDown") items[(k + 1) % items.length].focus();
        else if (e.key === "ArrowUp") items[(k + items.length - 1) % items.length].focus();
        else return;
        e.preventDefault();
      });
      return menu;
    });
  }

  async function rename(view) {
    const pos = view.state.selection.main.head;
    const prepared = await client.request("textDocument/prepareRename", at(view, pos), say);
    if (!prepared) return say("only a flag name or a node name can be renamed");
    say("");
    const from = offsetOf(view.state.doc, prepared.range.start);
    popupAt(view, from, () => {
      const form = document.createElement("form");
      form.className = "cm-ide-rename";
      const input = document.createElement("input");
      input.value = prepared.placeholder;
      input.setAttribute("aria-label", `rename ${prepared.placeholder} to`);
      const why = document.createElement("div");
      why.className = "cm-ide-refusal";
      why.setAttribute("role", "alert");
      form.append(input, why);
      form.addEventListener("submit", async (e) => {
        e.preventDefault();
        const edit = await client.request("textDocument/rename", { ...at(view, pos), newName: input.value }, (reason) => {
          why.textContent = reason;
        });
        if (!edit) return;
        closePopup(view);
        apply(edit);
      });
      input.addEventListener("keydown", (e) => {
        if (e.key !== "Escape") return;
        e.preventDefault();
        closePopup(view);
      });
      return form;
    });
  }

  async function definition(view, pos) {
    let found = await client.request("textDocument/definition", at(view, pos));
    if (Array.isArray(found)) found = found[0];
    if (!found) return say("no definition here");
    const target = found.uri === TABLE ? table : found.uri === SOURCE ? source : null;
    if (target === null) return;
    say("");
    const d = target.state.doc;
    const anchor = offsetOf(d, found.range.start);
    target.dispatch({ selection: { anchor, head: offsetOf(d, found.range.end) }, scrollIntoView: true });
    target.focus();
  }

  const hover = hoverTooltip(async (view, pos) => {
    const r = await client.request("textDocument/hover", at(view, pos));
    if (!r) return null;
    const text = typeof r.contents === "string" ? r.contents : r.contents.value ?? "";
    if (text === "") return null;
    const start = r.range ? offsetOf(view.state.doc, r.range.start) : pos;
    const end = r.range ? offsetOf(view.state.doc, r.range.end) : pos;
    return { pos: start, end, above: true, create: () => ({ dom: markdown(text) }) };
  });

  // The protocol's kinds of completion item, as CodeMirror's icons.
  const FLAG = 21;
  const kinds = { 14: "keyword", [FLAG]: "constant", 6: "variable" };
  // Ctrl+Space asks anywhere; typing opens the list only after a space
  // where the server offers flags alone (a flag slot), so that Enter at
  // the end of a line still ends it.
  const complete = async (ctx) => {
    const word = ctx.matchBefore(/[^\s,#]+/);
    const afterSpace = word === null && ctx.state.sliceDoc(ctx.pos - 1, ctx.pos) === " ";
    if (!ctx.explicit && !afterSpace) return null;
    const r = await client.request("textDocument/completion", { textDocument: doc(), position: positionOf(ctx.state.doc, ctx.pos) });
    const items = Array.isArray(r) ? r : r?.items ?? [];
    if (ctx.aborted || items.length === 0) return null;
    if (!ctx.explicit && items.some((i) => i.kind !== FLAG)) return null;
    return {
      from: word ? word.from : ctx.pos,
      options: items.map((i) => ({
        label: i.label,
        detail: i.detail,
        type: kinds[i.kind],
        info: i.documentation ? () => markdown(typeof i.documentation === "string" ? i.documentation : i.documentation.value) : undefined,
      })),
      validFor: /^[^\s,#]*$/,
    };
  };

  // Each change of an editor to the server; the table's text is also the
  // file that the source is checked against.
  const sync = EditorView.updateListener.of((u) => {
    const pane = panes.get(u.view);
    if (u.docChanged) {
      pane.version++;
      // The changes as the protocol applies them, one after another: last
      // first, so that each range is of the text the server has then.
      const contentChanges = [];
      u.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
        contentChanges.unshift({ range: rangeOf(u.startState.doc, fromA, toA), text: inserted.toString() });
      });
      client.notify("textDocument/didChange", { textDocument: { uri: pane.uri, version: pane.version }, contentChanges });
      if (u.view === table) {
        client.table(u.state.doc.toString());
        refresh(source, true);
      }
    }
    if (u.docChanged || u.viewportChanged) refresh(u.view, u.docChanged);
  });

  const lightBulbs = gutter({
    class: "cm-ide-bulbs",
    markers: (view) => {
      const b = new RangeSetBuilder();
      const d = view.state.doc;
      for (const line of [...view.state.field(bulbs).keys()].sort((x, y) => x - y)) {
        if (line < d.lines) b.add(d.line(line + 1).from, d.line(line + 1).from, new Bulb(line));
      }
      return b.finish();
    },
    lineMarkerChange: (u) => u.startState.field(bulbs) !== u.state.field(bulbs),
    domEventHandlers: {
      mousedown(view, block) {
        const line = view.state.doc.lineAt(block.from).number - 1;
        if (!view.state.field(bulbs).has(line)) return false;
        fixes(view, line, block.from);
        return true;
      },
    },
  });

  const folding = foldService.of((state, lineStart) => {
    const line = state.doc.lineAt(lineStart);
    const last = state.field(folds, false)?.get(line.number - 1);
    if (last === undefined || last < line.number) return null;
    return { from: line.to, to: state.doc.line(Math.min(last + 1, state.doc.lines)).to };
  });

  const keys = keymap.of([
    { key: "Mod-.", run: (view) => (fixes(view, view.state.doc.lineAt(view.state.selection.main.head).number - 1, view.state.selection.main.head), true) },
    { key: "F2", run: (view) => (rename(view), true) },
    { key: "F12", run: (view) => (definition(view, view.state.selection.main.head), true) },
  ]);
  const clickToDefinition = EditorView.domEventHandlers({
    mousedown(e, view) {
      if (!(e.ctrlKey || e.metaKey) || e.button !== 0) return false;
      const pos = view.posAtCoords({ x: e.clientX, y: e.clientY });
      if (pos === null) return false;
      definition(view, pos);
      e.preventDefault();
      return true;
    },
  });

  const extensions = [
    theme,
    tokens,
    inlays,
    folds,
    bulbs,
    popup,
    folding,
    lightBulbs,
    hover,
    EditorState.languageData.of(() => [{ autocomplete: complete }]),
    keys,
    clickToDefinition,
    sync,
    showPanel.of(bar),
  ];

  // Started once the server knows the source and its table.
  (async () => {
    const init = await client.request("initialize", {
      processId: null,
      rootUri: "file:///playground",
      capabilities: { general: { positionEncodings: ["utf-16"] } },
      initializationOptions: { inlayHints: false },
    });
    legend = init?.capabilities?.semanticTokensProvider?.legend?.tokenTypes ?? [];
    client.notify("initialized", {});
    client.table(table.state.doc.toString());
    for (const [view, { uri, version }] of panes) {
      const languageId = view === source ? "menuasm" : "csv";
      client.notify("textDocument/didOpen", { textDocument: { uri, languageId, version, text: view.state.doc.toString() } });
    }
    source.dispatch({ effects: StateEffect.appendConfig.of(extensions) });
    table.dispatch({ effects: StateEffect.appendConfig.of([theme, tokens, sync]) });
    refresh(source, true);
    refresh(table, true);
  })();
}
