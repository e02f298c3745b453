// The documents on the playground's site: the README, the pages of docs/ and
// examples/README.md rendered from Markdown (markdown-it), the man pages with
// mandoc, all under one folder with their links between them rewritten to
// the rendered pages. build.mjs puts them in dist/docs/, with a link to the
// playground on each; the link check of tests/package renders them on their
// own:
//
//   node docs.mjs OUT    # OUT/index.html, OUT/tutorial.html, OUT/man/asm.1.html, ...
import MarkdownIt from "markdown-it";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, posix, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "..");

// Each page of the source tree and where it lands on the site.
function sitePages() {
  const pages = new Map([["README.md", "index.html"], ["examples/README.md", "examples.html"]]);
  for (const name of readdirSync(join(root, "docs")).sort()) {
    if (name.endsWith(".md")) pages.set(`docs/${name}`, name.replace(/\.md$/, ".html"));
  }
  for (const name of readdirSync(join(root, "man")).sort()) {
    if (/\.\d$/.test(name)) pages.set(`man/${name}`, `man/${name}.html`);
  }
  return pages;
}

// A link of the page `from` (a source path) to `target`, as written in the
// source, rewritten to the rendered page; a link to a file that the site
// does not carry is an error, so that the site has no broken link.
function siteLink(pages, from, target) {
  if (/^[a-z][a-z0-9+.-]*:/i.test(target) || target.startsWith("#")) return target;
  const [path, anchor] = target.split(/(?=#)/);
  const source = posix.normalize(posix.join(posix.dirname(from), path));
  const to = pages.get(source);
  if (to === undefined) throw new Error(`${from}: the link ${target} leads to no page of the site`);
  return posix.relative(posix.dirname(pages.get(from)), to) + (anchor ?? "");
}

// The id a heading gets, as the usual Markdown hosts make it, so that the
// same #anchors work in the source tree and on the site.
function slug(text) {
  return text.trim().toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, "").replace(/\s/g, "-");
}

function markdown(pages) {
  const md = new MarkdownIt({ html: true });
  md.core.ruler.push("menuasm_site", (state) => {
    const seen = new Map();
    for (let i = 0; i < state.tokens.length; i++) {
      const token = state.tokens[i];
      if (token.type === "heading_open") {
        const text = state.tokens[i + 1].children.map((c) => c.content).join("");
        let id = slug(text);
        const count = seen.get(id) ?? 0;
        seen.set(id, count + 1);
        if (count > 0) id += `-${count}`;
        token.attrSet("id", id);
      }
      for (const child of token.children ?? []) {
        if (child.type === "link_open") {
          child.attrSet("href", siteLink(pages, state.env.source, child.attrGet("href")));
        }
      }
    }
  });
  return md;
}

// `playground`: the site also has the playground's page, one folder up.
function page(title, cssPath, body, playground) {
  const up = cssPath.replace(/docs\.css$/, "");
  const home = playground ? `<a href="${up}../index.html">Playground</a> · ` : "";
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${title} · menuasm</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="${cssPath}">
</head>
<body>
<nav>${home}<a href="${up}index.html">Documentation</a></nav>
<main>
${body}</main>
</body>
</html>
`;
}

function escapeHtml(text) {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// A man page through mandoc, its references to the other pages as links.
function manPage(pages, source) {
  let html;
  try {
    html = execFileSync("mandoc", ["-Thtml", "-Ofragment", join(root, source)], { encoding: "utf8" });
  } catch (error) {
    if (error.code === "ENOENT") throw new Error("no mandoc to render the man pages: install the Debian package mandoc");
    throw error;
  }
  return html.replace(/<b>([a-z][a-z-]*)<\/b>\((\d)\)/g, (whole, name, section) => {
    const target = `man/${name}.${section}`;
    if (!pages.has(target)) return whole;
    return `<a href="${siteLink(pages, source, `../${target}`)}"><b>${name}</b>(${section})</a>`;
  });
}

export function renderDocs(out, { playground = false } = {}) {
  const pages = sitePages();
  const md = markdown(pages);
  mkdirSync(join(out, "man"), { recursive: true });
  copyFileSync(join(here, "docs.css"), join(out, "docs.css"));
  for (const [source, target] of pages) {
    const css = posix.relative(posix.dirname(target), "docs.css");
    let title, body;
    if (source.startsWith("man/")) {
      title = source.slice(4).replace(/\.(\d)$/, "($1)");
      body = manPage(pages, source);
    } else {
      const text = readFileSync(join(root, source), "utf8");
      title = escapeHtml((text.match(/^# (.*)$/m) ?? [, source])[1].replace(/`/g, ""));
      body = md.render(text, { source });
    }
    writeFileSync(join(out, target), page(title, css, body, playground));
  }
  return [...pages.values()];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (process.argv.length !== 3) {
    console.error("usage: node docs.mjs OUT");
    process.exit(2);
  }
  const written = renderDocs(resolve(process.argv[2]));
  console.log(`${written.length} pages in ${process.argv[2]}`);
}
