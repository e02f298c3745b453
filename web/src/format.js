// The worker's shaping of what the tools printed, for panes that must stay
// quick to draw: long texts are cut to their first lines (the rest is only
// counted), the bytes become a dump with offsets, and asm-list's JSON
// document becomes the list of places that the editors mark. And the
// editor's change that brings asm-fmt's text in.

// The first `max` lines of `text` and how many lines it has in all.
export function head(text, max) {
  let at = 0;
  let shown = 0;
  while (shown < max) {
    const end = text.indexOf("\n", at);
    if (end < 0) {
      if (at < text.length) shown++;
      return { text, lines: shown };
    }
    at = end + 1;
    shown++;
  }
  let lines = shown;
  for (let i = text.indexOf("\n", at); i >= 0; i = text.indexOf("\n", i + 1)) lines++;
  if (!text.endsWith("\n")) lines++;
  return { text: text.slice(0, at), lines };
}

const hex = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, "0"));

// Sixteen bytes a row: the offset, the bytes in hex, and the printable ones
// as text, as od and hexdump -C show a file. Only the first `maxRows`.
export function dump(bytes, maxRows) {
  const rows = [];
  for (let at = 0; at < bytes.length && rows.length < maxRows; at += 16) {
    const row = bytes.subarray(at, at + 16);
    let hexes = "";
    let chars = "";
    for (let i = 0; i < 16; i++) {
      hexes += i < row.length ? hex[row[i]] + " " : "   ";
      if (i === 7) hexes += " ";
      if (i < row.length) chars += row[i] >= 0x20 && row[i] < 0x7f ? String.fromCharCode(row[i]) : ".";
    }
    rows.push(`${at.toString(16).padStart(8, "0")}  ${hexes} |${chars}|`);
  }
  return { text: rows.length ? rows.join("\n") + "\n" : "", lines: Math.ceil(bytes.length / 16) };
}

// Every diagnostic of asm-list's document as { path, severity, line, column,
// message }, line and column (from 1) absent when it has none. The message
// reads as the text output prints it: the warning's switch after it, and
// under it each note, with its place when it has one. A document that does
// not parse gives none: the pane still shows asm-list's own text.
export function places(json) {
  let doc;
  try {
    doc = JSON.parse(json);
  } catch {
    return [];
  }
  const out = [];
  const at = (path, n) => (Number.isInteger(n.line) ? `${n.path ?? path}:${n.line}:${n.column}: ` : "");
  const add = (path, d) => {
    path = d.path ?? path;
    const notes = Array.isArray(d.notes) ? d.notes : [];
    const head = typeof d.warning === "string" ? `${d.message} [-W${d.warning}]` : d.message;
    out.push({
      path,
      severity: d.severity === "warning" ? "warning" : "error",
      line: Number.isInteger(d.line) ? d.line : undefined,
      column: Number.isInteger(d.column) ? d.column : undefined,
      message: [head, ...notes.map((n) => `${at(path, n)}note: ${n.message}`)].join("\n"),
    });
  };
  for (const source of doc.sources ?? []) for (const d of source.diagnostics ?? []) add(source.path, d);
  for (const d of doc.diagnostics ?? []) add(d.path, d);
  return out;
}

// The offset in `lineText` of the byte column `column` (from 1), the tools
// counting columns in bytes of the UTF-8 text.
export function columnOffset(lineText, column) {
  let bytes = 0;
  let i = 0;
  while (i < lineText.length && bytes < column - 1) {
    const code = lineText.codePointAt(i);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    i += code >= 0x10000 ? 2 : 1;
  }
  return i;
}

// The one change that makes `after` of `before`: the text between their
// common start and their common end, as the editor's { from, to, insert }.
export function change(before, after) {
  let from = 0;
  while (from < before.length && from < after.length && before[from] === after[from]) from++;
  let to = before.length;
  let end = after.length;
  while (to > from && end > from && before[to - 1] === after[end - 1]) {
    to--;
    end--;
  }
  return { from, to, insert: after.slice(from, end) };
}
