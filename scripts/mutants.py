#!/usr/bin/env python3
"""Simple mutants of a few source files, run against the unit and end-to-end
tests; prints the mutants that no test kills.

Each mutant changes one line: a comparison flipped, a bound shifted by one,
a statement dropped, or the two operands of a binary operator or the first
two arguments of a call swapped. Every worker builds in a copy of the source
tree of its own (build/mutants/work-N), so the tree itself is never edited;
each mutant is applied, built incrementally, tested with ctest under a
timeout, and taken back out.

    scripts/mutants.py -j 4 --sample 30 --seed 1   # at most 30 per file
    scripts/mutants.py --list          # the mutants, without running them

A mutant that does not build counts apart; it shows nothing about the tests.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FILES = [
    "src/asm/encoder.cc",
    "src/asm/menu/menu.cc",
    "src/asm/batcher.cc",
    "src/asm/flag/csv.cc",
    "src/asm/flag/flag.cc",
    "src/support/options.cc",
]

# The tests that run for each mutant: all but the package checks (an install
# and a whole consumer build) and the fuzz replays.
CTEST_EXCLUDE = r"^package\.|^fuzz_replay\."

FLIPS = [("<=", "<"), ("<", "<="), (">=", ">"), (">", ">="), ("==", "!="), ("!=", "=="),
         ("&&", "||"), ("||", "&&")]


def code_part(line):
    """The line without a // comment, and whether it is code at all."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("//", "#", "*", "/*")):
        return None
    cut = line.find("//")
    return line if cut < 0 else line[:cut]


def in_string(code, at):
    return code[:at].count('"') % 2 == 1


def mutants_of(path, text):
    out = []
    lines = text.split("\n")
    for n, line in enumerate(lines):
        code = code_part(line)
        if code is None:
            continue
        # Comparisons and logical operators, not inside <...> of templates or
        # includes, nor -> and <<, >>.
        for old, new in FLIPS:
            for m in re.finditer(re.escape(old), code):
                at = m.start()
                before = code[at - 1] if at > 0 else " "
                after = code[at + len(old)] if at + len(old) < len(code) else " "
                if in_string(code, at):
                    continue
                if old in ("<", ">") and (before in "<>-=" or after in "<>="):
                    continue
                if old in ("<=", ">=") and (before in "<>" or after in "<>="):
                    continue
                if old in ("<", ">", "<=", ">=") and not (before == " " and after == " "):
                    continue  # template brackets and the like
                if old in ("==", "!=") and (after == "=" or before in "=!<>"):
                    continue
                out.append((path, n, line[:at] + new + line[at + len(old):],
                            f"{old} -> {new}"))
        # Integer literals shifted by one (bounds, sizes, offsets).
        for m in re.finditer(r"(?<![\w.'])(\d+)(u|U|z)?(?![\w.'])", code):
            if in_string(code, m.start()) or "[" in code[:m.start()][-1:]:
                continue
            value = int(m.group(1))
            for shifted in (value + 1, value - 1):
                if shifted < 0:
                    continue
                new = str(shifted) + (m.group(2) or "")
                out.append((path, n, line[:m.start()] + new + line[m.end():],
                            f"{m.group(0)} -> {new}"))
        # A statement dropped: a whole line that is one simple statement.
        stripped = code.strip()
        if (stripped.endswith(";") and not stripped.startswith(("return", "case", "default"))
                and "{" not in stripped and "}" not in stripped
                and not re.match(r"^(const |static |constexpr |auto |std::|[\w:<>]+[ &*]+\w+ *[=({;])",
                                 stripped)):
            indent = line[:len(line) - len(line.lstrip())]
            out.append((path, n, indent + ";  // dropped", f"drop: {stripped}"))
        # Operands of a binary operator swapped (non-commutative ones), and the
        # first two arguments of a call.
        for m in re.finditer(r"\b(\w+(?:\[\w+\])?) (-|/|%|<|>|<=|>=) (\w+(?:\[\w+\])?)\b", code):
            if in_string(code, m.start()):
                continue
            new = f"{m.group(3)} {m.group(2)} {m.group(1)}"
            out.append((path, n, line[:m.start()] + new + line[m.end():],
                        f"swap: {m.group(0)} -> {new}"))
        for m in re.finditer(r"\b\w+\((\w+), (\w+)([,)])", code):
            if in_string(code, m.start()) or m.group(1) == m.group(2):
                continue
            a, b = m.start(1), m.end(2)
            new = f"{m.group(2)}, {m.group(1)}"
            out.append((path, n, line[:a] + new + line[b:],
                        f"swap args: {m.group(1)}, {m.group(2)}"))
    return out


def run(cmd, cwd, timeout=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout)


def prepare_worker(k, jobs_per_build):
    work = os.path.join(ROOT, "build", "mutants", f"work-{k}")
    src = os.path.join(work, "src")
    build = os.path.join(work, "build")
    os.makedirs(work, exist_ok=True)
    # A copy of the tree as committed plus the working changes, without the
    # build directories.
    if os.path.exists(src):
        shutil.rmtree(src)
    top = lambda d, names: [n for n in names if d == ROOT and (n.startswith("build") or n == ".git")]
    shutil.copytree(ROOT, src, ignore=top, symlinks=True)
    # The copy keeps the times of the tree; a file left mutated by a run that
    # was stopped would have an object newer than the restored file, so the
    # mutated files are always built afresh.
    for path in FILES:
        os.utime(os.path.join(src, path), None)
    if not os.path.exists(os.path.join(build, "build.ninja")):
        r = run(["cmake", "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                src)
        if r.returncode != 0:
            sys.exit(f"configure failed:\n{r.stdout}")
    r = run(["cmake", "--build", build, "-j", str(jobs_per_build)], src)
    if r.returncode != 0:
        sys.exit(f"the unmutated tree does not build:\n{r.stdout[-4000:]}")
    r = run(["ctest", "--test-dir", build, "-j", str(jobs_per_build), "-E", CTEST_EXCLUDE,
             "--timeout", "120"], src)
    if r.returncode != 0:
        sys.exit(f"the unmutated tree fails its tests:\n{r.stdout[-4000:]}")
    return src, build


def try_mutant(worker, mutant, jobs_per_build):
    src, build = worker
    path, n, new_line, what = mutant
    full = os.path.join(src, path)
    with open(full) as f:
        original = f.read()
    lines = original.split("\n")
    lines[n] = new_line
    try:
        with open(full, "w") as f:
            f.write("\n".join(lines))
        r = run(["cmake", "--build", build, "-j", str(jobs_per_build)], src)
        if r.returncode != 0:
            return "no build", ""
        # The first failing test decides; a mutant that makes a test hang is
        # stopped by the timeout, which is far above any test's usual time.
        try:
            r = run(["ctest", "--test-dir", build, "-j", str(jobs_per_build), "-E", CTEST_EXCLUDE,
                     "--timeout", "30", "--stop-on-failure"], src, timeout=900)
        except subprocess.TimeoutExpired:
            return "killed", "ctest timed out"
        if r.returncode == 0:
            return "survived", ""
        failed = re.findall(r"^\s*\d+ - (\S+)", r.stdout, re.M)
        return "killed", ", ".join(failed[:3])
    finally:
        with open(full, "w") as f:
            f.write(original)
        # The restored file must not look older than its object file.
        os.utime(full, None)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("-j", type=int, default=4, help="mutants built and tested at once")
    ap.add_argument("--build-jobs", type=int, default=2, help="-j of each build and ctest")
    ap.add_argument("--sample", type=int, default=0,
                    help="run at most this many of each file, drawn with --seed")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--list", action="store_true", help="list the mutants and stop")
    ap.add_argument("files", nargs="*", default=FILES)
    args = ap.parse_args()

    mutants = []
    rng = random.Random(args.seed)
    for path in args.files:
        with open(os.path.join(ROOT, path)) as f:
            these = mutants_of(path, f.read())
        if args.sample and args.sample < len(these):
            these = sorted(rng.sample(these, args.sample), key=lambda m: m[1])
        mutants.extend(these)
    if args.list:
        for path, n, _, what in mutants:
            print(f"{path}:{n + 1}: {what}")
        return 0

    start = time.time()
    workers = [None] * args.j
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for k, w in enumerate(pool.map(lambda k: prepare_worker(k, args.build_jobs),
                                       range(args.j))):
            workers[k] = w
    free = list(range(args.j))
    results = []
    import threading
    lock = threading.Lock()

    def one(mutant):
        with lock:
            k = free.pop()
        try:
            return mutant, try_mutant(workers[k], mutant, args.build_jobs)
        finally:
            with lock:
                free.append(k)

    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for done in concurrent.futures.as_completed([pool.submit(one, m) for m in mutants]):
            mutant, (verdict, detail) = done.result()
            path, n, new_line, what = mutant
            results.append((verdict, path, n, what, new_line, detail))
            print(f"{verdict:9} {path}:{n + 1}: {what}" + (f"  [{detail}]" if detail else ""),
                  flush=True)

    counts = {}
    for r in results:
        counts[r[0]] = counts.get(r[0], 0) + 1
    print(f"\n{len(results)} mutants in {time.time() - start:.0f} s: " +
          ", ".join(f"{v} {c}" for v, c in sorted(counts.items())))
    results.sort(key=lambda r: (r[1], r[2], r[3]))
    survivors = [r for r in results if r[0] == "survived"]
    if survivors:
        print("\nsurvivors:")
        for _, path, n, what, new_line, _ in survivors:
            print(f"  {path}:{n + 1}: {what}\n      {new_line.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
