// The worker's shaping of what the tools printed, for panes that must stay
// quick to draw: long texts are cut to their first lines (the rest is only
// counted), the bytes become a dump with offsets, and asm-list's
// diagnostics become the list of places that the editors mark. And the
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

// asm-list's diagnostics as the module gives them ({ path, severity, line,
// column, message, warning, notes }) as { path, severity, line, column,
// message }, line and column (from 1) absent when it has none. The message
// reads as the text output prints it: the warning's switch after it, and
// under it each note, with its place when it has one.
export function places(diagnostics) {
  const at = (n) => (Number.isInteger(n.line) ? `${n.path}:${n.line}:${n.column}: ` : "");
  return diagnostics.map((d) => {
    const head = typeof d.warning === "string" ? `${d.message} [-W${d.warning}]` : d.message;
    return {
      path: d.path,
      severity: d.severity === "warning" ? "warning" : "error",
      line: Number.isInteger(d.line) ? d.line : undefined,
      column: Number.isInteger(d.column) ? d.column : undefined,
      message: [head, ...(d.notes ?? []).map((n) => `${at(n)}note: ${n.message}`)].join("\n"),
    };
  });
}

// The offset in `lineText` of the column `column` (from 1), the tools
// counting columns in characters (code points): one that is two UTF-16
// units in the editor's text is one column.
export function columnOffset(lineText, column) {
  let i = 0;
  for (let counted = 1; i < lineText.length && counted < column; counted++) {
    i += lineText.codePointAt(i) >= 0x10000 ? 2 : 1;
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

// The diagnostics that the language server published for the file `path`
// as the same places, so that they are marked and counted as asm-list's
// are: its line from 1, its column counted in characters, the warning's
// switch after the message, and each note under it with its place.
// `docs` holds each file's text (CodeMirror's), by name, for the columns.
export function publishedPlaces(path, diagnostics, docs) {
  const where = (name, { line, character }) => {
    const doc = docs[name];
    if (doc === undefined || line >= doc.lines) return { line: line + 1, column: character + 1 };
    const text = doc.line(line + 1).text.slice(0, character);
    let column = 1;
    for (let i = 0; i < text.length; i += text.codePointAt(i) >= 0x10000 ? 2 : 1) column++;
    return { line: line + 1, column };
  };
  const nameOf = (uri) => uri.slice(uri.lastIndexOf("/") + 1);
  return diagnostics.map((d) => {
    const { line, column } = where(path, d.range.start);
    const notes = (d.relatedInformation ?? []).map(({ location, message }) => {
      const name = nameOf(location.uri);
      const at = where(name, location.range.start);
      return `${name}:${at.line}:${at.column}: note: ${message}`;
    });
    const head = typeof d.code === "string" ? `${d.message} [-W${d.code}]` : d.message;
    return { path, severity: d.severity === 2 ? "warning" : "error", line, column, message: [head, ...notes].join("\n") };
  });
}
