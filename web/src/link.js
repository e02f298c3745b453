// The panes that link a source line to its bytes, drawn as HTML in the
// worker from the rows the module hands over (four numbers a row: the
// source line, the byte offset, the number of bytes and the listing line
// where the row starts). Every part of a pane that belongs to a line is a
// span with its line in data-l and the line's colour band in its class, so
// that the page finds a line's bytes and rows with one query, and a byte's
// line in its attribute. And the menu preview, from the module's menus.

// The dump's rows drawn, each in spans of its lines: 4 KiB of bytes, as a
// thousand rows took the page some 60 ms to lay out.
export const MAX_DUMP_ROWS = 256;

// A long pane's lines go in blocks of this many, each laid out only when
// in sight (style.css: .chunk); for panes whose lines wrap.
export const CHUNK = 64;
export function chunked(pieces) {
  if (pieces.length <= CHUNK) return pieces.join("");
  let html = "";
  for (let i = 0; i < pieces.length; i += CHUNK) html += `<div class="chunk">${pieces.slice(i, i + CHUNK).join("")}</div>`;
  return html;
}

// The colours a band cycles through, by source line.
export const BANDS = 6;
export const bandOf = (line) => line % BANDS;

const hex = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, "0"));
const escapes = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };
export const escape = (text) => text.replace(/[&<>"]/g, (c) => escapes[c]);

// For each line (from 1) that has bytes, 1 + its band; 0 for the others.
export function bands(rows, lines) {
  const out = new Uint8Array(lines + 2);
  for (let r = 0; r < rows.length; r += 4) {
    const line = rows[r];
    if (rows[r + 2] > 0 && line < out.length) out[line] = 1 + bandOf(line);
  }
  return out;
}

// The line each byte of [0, count) came from, run by run: the rows with
// bytes are in the bytecode's order.
function* runs(rows, from, to) {
  let r = 0;
  while (r < rows.length && rows[r + 1] + rows[r + 2] <= from) r += 4;
  for (let at = from; at < to; ) {
    while (r < rows.length && (rows[r + 2] === 0 || rows[r + 1] + rows[r + 2] <= at)) r += 4;
    if (r >= rows.length || rows[r + 1] > at) {
      const end = r >= rows.length ? to : Math.min(to, rows[r + 1]);
      yield [at, end, 0];
      at = end;
      continue;
    }
    const end = Math.min(to, rows[r + 1] + rows[r + 2]);
    yield [at, end, rows[r]];
    at = end;
  }
}

const span = (line, inner) =>
  line === 0 ? inner : `<span class="b${bandOf(line)}" data-l="${line}">${inner}</span>`;

// The dump of format.js's dump(), sixteen bytes a row, its bytes and their
// characters in spans of their lines. Only the first `maxRows` rows; its
// text is dump()'s.
export function linkedDump(bytes, rows, maxRows) {
  const html = [];
  const count = Math.min(bytes.length, maxRows * 16);
  for (let at = 0; at < count; at += 16) {
    const end = Math.min(at + 16, bytes.length);
    let hexes = "";
    let chars = "";
    for (const [from, to, line] of runs(rows, at, end)) {
      let h = "";
      let c = "";
      for (let i = from; i < to; i++) {
        h += hex[bytes[i]] + " ";
        if (i - at === 7) h += " ";
        const b = bytes[i];
        c += b >= 0x20 && b < 0x7f ? escapes[String.fromCharCode(b)] ?? String.fromCharCode(b) : ".";
      }
      hexes += span(line, h);
      chars += span(line, c);
    }
    for (let i = end - at; i < 16; i++) hexes += i === 7 ? "    " : "   ";
    html.push(`${at.toString(16).padStart(8, "0")}  ${hexes} |${chars}|\n`);
  }
  // Not in blocks: a block clips what passes its width, and the dump's rows
  // keep their columns and scroll sideways.
  return { html: html.join(""), lines: Math.ceil(bytes.length / 16), shown: Math.ceil(count / 16) };
}

// The listing's first `maxLines` lines, each row's lines in a span of its
// source line.
export function linkedListing(listing, rows, maxLines) {
  const html = [];
  let at = 0;
  let shown = 0;
  let r = 0;
  while (shown < maxLines && at < listing.length) {
    let end = listing.indexOf("\n", at);
    end = end < 0 ? listing.length : end + 1;
    while (r + 4 < rows.length && rows[r + 7] <= shown) r += 4;
    const text = escape(listing.slice(at, end));
    html.push(r < rows.length ? span(rows[r], text) : text);
    at = end;
    shown++;
  }
  let lines = shown;
  for (let i = listing.indexOf("\n", at); i >= 0; i = listing.indexOf("\n", i + 1)) lines++;
  if (at < listing.length && !listing.endsWith("\n")) lines++;
  return { html: chunked(html), lines, shown };
}

// Each menu block as the machine shows it: its display lines, each with its
// choice, and where each choice leads; a caption that takes one to its lines.
// The first `max` only, as each is a box for the page to lay out.
export function menusHtml(menus, more, max = menus.length) {
  let html = "";
  more += Math.max(0, menus.length - max);
  for (const m of menus.slice(0, max)) {
    const lines = m.line === m.close ? `line ${m.line}` : `lines ${m.line}–${m.close}`;
    html += `<figure class="menu"><figcaption><button type="button" data-line="${m.line}">` +
      `${lines}</button></figcaption><ol class="screen">`;
    for (const e of m.entries) {
      html += `<li class="b${bandOf(e.line)}" data-l="${e.line}"><kbd>${escape(e.choice || "''")}</kbd> ` +
        `<span class="display">${escape(e.display || "''")}</span>` +
        `<span class="leads">→ ${escape(e.leads)}</span></li>`;
    }
    if (m.moreEntries > 0) html += `<li class="more">… and ${m.moreEntries} more choices</li>`;
    html += "</ol></figure>";
  }
  if (more > 0) html += `<p class="more">… and ${more} more menus</p>`;
  return html;
}
