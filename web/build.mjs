// Bundles the page into dist/: the page script with the editor, the worker,
// the language server's worker, and the WebAssembly modules that the wasm
// preset built (MENUASM_WASM_DIR, by default build/wasm/web of this
// checkout). Everything the page loads is
// in dist/, so any static server can serve it. The documents and man pages
// go with it, as HTML in dist/docs/ (docs.mjs). The shipped examples (each
// NAME.asm of examples/, with NAME.csv when there is one) are bundled into
// the page, and the page shows the project's version from CMakeLists.txt.
import * as esbuild from "esbuild";
import { renderDocs } from "./docs.mjs";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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
const version = /project\(menuasm VERSION ([\d.]+)/.exec(readFileSync(join(here, "../CMakeLists.txt"), "utf8"))?.[1];
if (!version) throw new Error("no version in CMakeLists.txt's project()");

// "menuasm:examples": [{ name, source, table, flags }], menu.asm first.
const examplesDir = join(here, "../examples");
const examples = {
  name: "examples",
  setup(build) {
    build.onResolve({ filter: /^menuasm:examples$/ }, (a) => ({ path: a.path, namespace: "examples" }));
    build.onLoad({ filter: /.*/, namespace: "examples" }, () => {
      const names = readdirSync(examplesDir).filter((f) => f.endsWith(".asm")).map((f) => f.slice(0, -4))
        .sort((a, b) => (a === "menu" ? -1 : b === "menu" ? 1 : a.localeCompare(b)));
      const list = names.map((name) => {
        const table = existsSync(join(examplesDir, `${name}.csv`)) ? `${name}.csv` : "";
        return { name: `${name}.asm`, source: readFileSync(join(examplesDir, `${name}.asm`), "utf8"),
          table, flags: table ? readFileSync(join(examplesDir, table), "utf8") : "" };
      });
      return { contents: `export default ${JSON.stringify(list)};`, loader: "js", watchFiles: names.map((n) => join(examplesDir, `${n}.asm`)) };
    });
  },
};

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
  plugins: [examples],
  logLevel: "warning",
});
writeFileSync(join(dist, "index.html"), readFileSync(join(here, "index.html"), "utf8").replace("%VERSION%", version));
copyFileSync(join(here, "style.css"), join(dist, "style.css"));
for (const file of ["menuasm.js", "menuasm.wasm", "menuasm-lsp.js", "menuasm-lsp.wasm"]) copyFileSync(join(wasmDir, file), join(dist, file));
renderDocs(join(dist, "docs"), { playground: true });
console.log(`page in ${dist}`);
