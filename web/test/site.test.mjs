// The documents as the built site carries them (npm run build): every page
// of docs/ and man/ rendered, reached from the playground and back, and
// loading nothing from elsewhere. Links between the pages are checked by
// tests/package (links.cmake), which renders them on its own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const dist = fileURLToPath(new URL("../dist/", import.meta.url));
const docs = join(dist, "docs");

function pages(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? pages(join(dir, e.name)) : e.name.endsWith(".html") ? [join(dir, e.name)] : []);
}

test("the site has the documents and the man pages, linked from the playground", () => {
  assert.ok(existsSync(join(dist, "index.html")), "no dist/: run npm run build");
  assert.match(readFileSync(join(dist, "index.html"), "utf8"), /href="docs\/index\.html"/);
  for (const page of ["index.html", "tutorial.html", "language.html", "man/asm.1.html", "man/asm-dis.1.html"]) {
    assert.ok(existsSync(join(docs, page)), `no docs/${page}`);
  }
});

test("each page links back to the playground and loads only files of the site", () => {
  for (const page of pages(docs)) {
    const html = readFileSync(page, "utf8");
    const home = html.match(/<a href="([^"]*)">Playground<\/a>/);
    assert.ok(home, `${page} has no link to the playground`);
    assert.equal(resolve(dirname(page), home[1]), join(dist, "index.html"));
    for (const [, url] of html.matchAll(/<(?:link|script|img)[^>]*(?:href|src)="([^"]*)"/g)) {
      assert.ok(url === "data:," || !/^[a-z][a-z0-9+.-]*:|^\/\//i.test(url), `${page} loads ${url}`);
    }
  }
});
