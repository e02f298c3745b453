// The TextMate grammar against the scanners: every line of the given files
// is tokenised by the grammar as VS Code does it, and by the assembler's
// and the flag preprocessor's scanners through token-classes (a C++ tool on
// the same scanner as asm). Each byte's class must be the assembler's, each
// digit-led operand of the preprocessor must be one meta.operand.digit-led
// match, and the grammar's token boundaries must be the boundaries of the
// one reading or of the other.
//
//   node test/grammar.test.js path/to/token-classes source.masm...
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

// The grammar's scopes of each class of token-classes, from the one table
// that also types asm-lsp's semantic tokens; a byte in none of them is a
// blank.
let CLASSES = {};  // filled in by main
const DIGIT_LED = 'meta.operand.digit-led.menuasm';
const COMMENT = 'comment.line.number-sign.menuasm';

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const file = path.join(__dirname, '..', 'syntaxes', 'menuasm.tmLanguage.json');
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.menuasm'
        ? vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file)
        : null,
  });
  return registry.loadGrammar('source.menuasm');
}

// Per byte of `text`: the grammar's class, whether it is in a digit-led
// operand, and the byte offsets where the grammar's tokens start.
function grammarReading(grammar, text) {
  const tokens = grammar.tokenizeLine(text, vsctm.INITIAL).tokens;
  // The byte offset of each UTF-16 unit.
  const byteOf = [];
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    byteOf.push(bytes);
    const c = text.codePointAt(i);
    bytes += Buffer.byteLength(String.fromCodePoint(c));
    if (c > 0xffff) {
      byteOf.push(bytes);
      ++i;
    }
  }
  byteOf.push(bytes);
  const cls = new Array(bytes).fill('blank');
  const digitLed = new Array(bytes).fill(false);
  const starts = new Set();
  for (const t of tokens) {
    const from = byteOf[Math.min(t.startIndex, text.length)];
    const to = byteOf[Math.min(t.endIndex, text.length)];
    if (from >= to) continue;
    const inComment = t.scopes.includes(COMMENT);
    if (!inComment || from === 0 || cls[from - 1] !== 'comment') starts.add(from);
    const named = t.scopes.find((s) => s in CLASSES);
    for (let b = from; b < to; ++b) {
      if (named) cls[b] = CLASSES[named];
      digitLed[b] = t.scopes.includes(DIGIT_LED);
    }
  }
  return { cls, digitLed, starts };
}

function check(grammar, line) {
  const problems = [];
  const got = grammarReading(grammar, line.text);
  const invalid = line.asm.find(([c]) => c === 'invalid');
  // The scanners stop at the first byte that no rule takes.
  const limit = invalid ? invalid[2] : got.cls.length;
  const expected = new Set();
  for (const [name, from, to] of line.asm) {
    expected.add(from);
    for (let b = from; b < to; ++b) {
      if (got.cls[b] !== name) {
        problems.push(`byte ${b}: the grammar says ${got.cls[b]}, the assembler ${name}`);
        break;
      }
    }
  }
  for (const [name, from, to] of line.pre) {
    expected.add(from);
    if (name !== 'word') {
      for (let b = from; b < to; ++b) {
        if (got.cls[b] !== name) {
          problems.push(`byte ${b}: the grammar says ${got.cls[b]}, the preprocessor ${name}`);
          break;
        }
      }
      continue;
    }
    const whole = got.digitLed.slice(from, to).every(Boolean);
    if (!whole || (from > 0 && got.digitLed[from - 1]) || (to < limit && got.digitLed[to])) {
      problems.push(`bytes ${from}-${to}: the preprocessor's operand is not one digit-led match`);
    }
  }
  for (const b of got.starts) {
    if (b < limit && !expected.has(b)) problems.push(`byte ${b}: the grammar starts a token`);
  }
  for (const b of expected) {
    if (b < limit && !got.starts.has(b)) problems.push(`byte ${b}: the grammar runs on`);
  }
  return problems;
}

async function main() {
  const [tool, ...files] = process.argv.slice(2);
  if (!tool || files.length === 0) {
    console.error('usage: node test/grammar.test.js TOKEN-CLASSES FILE...');
    process.exit(2);
  }
  CLASSES = JSON.parse(execFileSync(tool, ['--table']).toString());
  const { lines } = JSON.parse(execFileSync(tool, files, { maxBuffer: 1 << 28 }).toString());
  const grammar = await loadGrammar();
  let failed = 0;
  let tokens = 0;
  for (const line of lines) {
    tokens += line.asm.length;
    const problems = check(grammar, line);
    if (problems.length === 0) continue;
    ++failed;
    console.log(`${JSON.stringify(line.text)}:\n  ${problems.join('\n  ')}`);
  }
  console.log(`grammar: ${lines.length} lines, ${tokens} tokens, ${failed} lines that differ`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
