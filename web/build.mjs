// Bundles the page into dist/: the page script with the editor, the worker,
// the language server's worker, and the WebAssembly modules that the wasm
// preset built (MENUASM_WASM_DIR, by default build/wasm/web of this
// checkout). Everything the page loads is
// in dist/, so any static server can serve it. The documents and man pages
// go with it, as HTML in dist/docs/ (docs.mjs).
import * as esbuild from "esbuild";
import { renderDocs } from "./docs.mjs";
import { copyFileSync, existsSync, mkdirSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const wasmDir = resolve(process.env.MENUASM_WASM_DIR ?? join(here, "../build/wasm/web"));
const dist = join(here, "dist");

for (const file of ["menuasm.js", "menuasm.wasm", "menuasm-lsp.js", "menuasm-lsp.wasm"]) {
  if (!existsSync(join(wasmDir, file))) {
    console.error(`no ${file} in ${wasmDir}: build it first with\n` +
      "  cmake --preset wasm && cmake --build --preset wasm");
    process.exit(1);
  }
}
rmSync(dist, { recursive: true, force: true });
mkdirSync(dist);
await esbuild.build({
  entryPoints: { main: join(here, "src/main.js"), worker: join(here, "src/worker.js"), "lsp-worker": join(here, "src/lsp-worker.js") },
  outdir: dist,
  bundle: true,
  format: "iife",
  minify: true,
  sourcemap: true,
  target: ["es2020"],
  loader: { ".asm": "text" },
  logLevel: "warning",
});
for (const file of ["index.html", "style.css"]) copyFileSync(join(here, file), join(dist, file));
for (const file of ["menuasm.js", "menuasm.wasm", "menuasm-lsp.js", "menuasm-lsp.wasm"]) copyFileSync(join(wasmDir, file), join(dist, file));
renderDocs(join(dist, "docs"), { playground: true });
console.log(`page in ${dist}`);
