#!/usr/bin/env python3
"""Whole-tool benchmarks: makes the workloads in a temporary directory, runs
the tool and its floor side by side, and prints a table of wall time, CPU
time and peak RSS with the targets each figure has to meet.

Each run goes through bench/rusage.cc, which reports the command's own
times and peak RSS. The floor (bench/floor.cc) reads the source whole and replays the tool's own
write calls, recorded from the tool with strace (record_writes.py), so the
distance between the two is the work the tool does beyond its system calls.

    cmake --preset bench && cmake --build --preset bench
    bench/run.py                      # build/bench, 5 runs of each figure
    bench/run.py --build DIR --runs 9 --keep /tmp/asm-bench
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import record_writes  # noqa: E402
import workloads  # noqa: E402

SAMPLE_LINES = 50_000
# Entries of the long menu batch that asm-list is timed on.
BATCH_ENTRIES = 40_000


class Run:
    """Median wall and CPU seconds and the largest peak RSS of several runs."""

    def __init__(self, samples):
        self.wall = statistics.median(s[0] for s in samples)
        self.user = statistics.median(s[1] for s in samples)
        self.sys = statistics.median(s[2] for s in samples)
        self.cpu = statistics.median(s[1] + s[2] for s in samples)
        self.rss_mb = max(s[3] for s in samples) / 1024
        self.status = samples[-1][4]


def run_once(rusage, command, streams, work):
    """One run under the rusage wrapper, with both streams on /dev/null
    ("null"), or with standard output on a file and standard error on a pipe
    that cat drains ("pipe"). Returns wall seconds, user and system seconds,
    peak RSS in KiB and the exit status."""
    report = os.path.join(work, "rusage")
    null = os.open(os.devnull, os.O_RDWR)
    reader = None
    try:
        if streams == "null":
            out, err = null, null
        else:
            out = os.open(os.path.join(work, "stdout"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC,
                          0o644)
            r, err = os.pipe()
            reader = subprocess.Popen(["cat"], stdin=r, stdout=null)
            os.close(r)
        child = subprocess.Popen([rusage, report, *command], stdin=null, stdout=out, stderr=err)
        if reader is not None:
            os.close(out)
            os.close(err)
        child.wait()
        if reader is not None:
            reader.wait()
    finally:
        os.close(null)
    with open(report) as f:
        words = f.read().split()
    v = dict(zip(words[::2], words[1::2]))
    return (float(v["wall"]), float(v["user"]), float(v["sys"]), int(v["maxrss"]),
            int(v["status"]))


def measure(rusage, commands, streams, work, runs):
    """Runs the commands in turn, `runs` rounds, so that they share the
    machine's ups and downs; one Run per command."""
    samples = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            samples[i].append(run_once(rusage, command, streams, work))
    return [Run(s) for s in samples]


def stdout_of(command):
    with open(os.devnull, "wb") as null:
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=null).stdout


def callgrind_per_line(asm, source, lines, work):
    out = os.path.join(work, "callgrind.out")
    with open(os.devnull, "wb") as null:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", asm, source],
                       stdout=null, stderr=null, check=False)
    with open(out) as f:
        for line in f:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1]) / lines
    raise RuntimeError("no totals in the callgrind output")


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, tool, floor, target, ok):
        met = "-" if ok is None else "yes" if ok else "**no**"
        self.rows.append((figure, tool, floor, target, met))

    def print(self):
        head = ("figure", "tool", "floor", "target", "met")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(len(head))]
        def line(r):
            return "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
        print(line(head))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for r in self.rows:
            print(line(r))


def s(x):
    return f"{x:.3f} s"


def whole_run_rows(table, name, tool, floor, wall_target, cpu_target):
    """Wall and CPU rows of one workload, as ratios to the floor."""
    table.add(f"{name}: wall", s(tool.wall), s(floor.wall),
              f"<= {wall_target}x floor ({tool.wall / floor.wall:.2f}x)",
              tool.wall <= wall_target * floor.wall)
    table.add(f"{name}: CPU (user+sys)", f"{s(tool.cpu)} ({tool.user:.3f} + {tool.sys:.3f})",
              f"{s(floor.cpu)} ({floor.user:.3f} + {floor.sys:.3f})",
              f"<= {cpu_target}x floor ({tool.cpu / floor.cpu:.2f}x)",
              tool.cpu <= cpu_target * floor.cpu)


def batch_rows(table, rusage, asm, lister, p, work, runs):
    """asm-list on one long menu batch against asm on the same source, and
    its listing of a batch twice as long against that of the batch."""
    print("timing asm-list on one long batch", file=sys.stderr)
    n = f"{BATCH_ENTRIES:,}"
    alone, check, listing, double = measure(
        rusage, [[asm, p("batch.asm")], [lister, "--check", p("batch.asm")],
                 [lister, p("batch.asm")], [lister, p("double.asm")]], "null", work, runs)
    table.add(f"asm-list --check, a batch of {n} entries: wall", s(check.wall),
              f"{s(alone.wall)} (asm)", f"<= 3x asm ({check.wall / alone.wall:.2f}x)",
              check.wall <= 3 * alone.wall)
    table.add(f"asm-list --check, a batch of {n} entries: CPU", s(check.cpu),
              f"{s(alone.cpu)} (asm)", f"<= 3x asm ({check.cpu / alone.cpu:.2f}x)",
              check.cpu <= 3 * alone.cpu)
    table.add(f"asm-list listing, twice {n} entries: wall", s(double.wall),
              f"{s(listing.wall)} ({n})", f"linear: <= 2.3x ({double.wall / listing.wall:.2f}x)",
              double.wall <= 2.3 * listing.wall)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "bench"),
                        help="build directory with tools/asm/asm, bench/floor and bench/rusage")
    parser.add_argument("--runs", type=int, default=5, help="runs of each figure (median)")
    parser.add_argument("--keep", help="make the workloads here and keep them")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the callgrind count")
    args = parser.parse_args()

    asm = os.path.abspath(os.path.join(args.build, "tools", "asm", "asm"))
    floor = os.path.abspath(os.path.join(args.build, "bench", "floor"))
    rusage = os.path.abspath(os.path.join(args.build, "bench", "rusage"))
    lister = os.path.abspath(os.path.join(args.build, "tools", "asm-list", "asm-list"))
    for binary in (asm, floor, rusage):
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build the bench preset first")

    work = args.keep or tempfile.mkdtemp(prefix="asm-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        p = lambda name: os.path.join(work, name)  # noqa: E731
        print(f"making workloads in {work}", file=sys.stderr)
        workloads.big_mix(p("big.asm"))
        workloads.big_mix(p("bad.asm"), bad_last=True)
        workloads.big_mix(p("sample.asm"), lines=SAMPLE_LINES)
        workloads.long_symbols(p("long.asm"))
        workloads.flag_workload(p("flags.asm"), p("flags.csv"), p("translated.asm"))
        workloads.long_batch(p("batch.asm"), entries=BATCH_ENTRIES)
        workloads.long_batch(p("double.asm"), entries=2 * BATCH_ENTRIES)

        print("recording write calls", file=sys.stderr)
        counts = {}
        for name in ("big", "bad", "long"):
            _, counts[name] = record_writes.record(p(f"{name}.writes"), [asm, p(f"{name}.asm")])

        table = Table()
        tool_cmd = lambda name: [asm, p(f"{name}.asm")]  # noqa: E731
        floor_cmd = lambda name: [floor, p(f"{name}.writes"), p(f"{name}.asm")]  # noqa: E731

        print("timing the big source", file=sys.stderr)
        tool, fl = measure(rusage, [tool_cmd("big"), floor_cmd("big")], "null", work, args.runs)
        if tool.status != 0:
            sys.exit(f"the tool failed on big.asm with status {tool.status}")
        whole_run_rows(table, "big, both streams on /dev/null", tool, fl, 1.25, 1.25)
        table.add("big, /dev/null: user CPU", s(tool.user), s(fl.user), "well under 0.5 s",
                  tool.user < 0.5)
        table.add("big: peak RSS", f"{tool.rss_mb:.1f} MB", f"{fl.rss_mb:.1f} MB", "<= 96 MB",
                  tool.rss_mb <= 96)
        tool, fl = measure(rusage, [tool_cmd("big"), floor_cmd("big")], "pipe", work, args.runs)
        whole_run_rows(table, "big, stdout on a file, stderr on a pipe", tool, fl, 1.15, 1.15)

        print("timing the syntax error on the last line", file=sys.stderr)
        tool, fl = measure(rusage, [tool_cmd("bad"), floor_cmd("bad")], "null", work, args.runs)
        table.add("big with an error on its last line: wall", s(tool.wall), s(fl.wall),
                  "< 0.1 s", tool.wall < 0.1 and tool.status == 1)

        print("timing 255-byte symbols", file=sys.stderr)
        tool, fl = measure(rusage, [tool_cmd("long"), floor_cmd("long")], "null", work, args.runs)
        table.add("100,000 lines of 255-byte symbols, /dev/null: wall", s(tool.wall), s(fl.wall),
                  f"none ({tool.wall / fl.wall:.2f}x)", None)
        table.add("100,000 lines of 255-byte symbols, /dev/null: CPU", s(tool.cpu), s(fl.cpu),
                  f"none ({tool.cpu / fl.cpu:.2f}x)", None)

        print("timing -f", file=sys.stderr)
        plain, flagged = measure(rusage, [[asm, p("translated.asm")], [asm, "-f", p("flags.csv"),
                                                               p("flags.asm")]],
                                 "null", work, args.runs)
        if flagged.status == 0 and stdout_of([asm, "-f", p("flags.csv"), p("flags.asm")]) != \
                stdout_of([asm, p("translated.asm")]):
            sys.exit("-f and the translated source give different bytecode")
        if flagged.status != 0:
            table.add("-f, 100,000 records, 500,000 lines", f"failed ({flagged.status})",
                      s(plain.cpu), "<= 1.30x assembly alone", False)
        else:
            table.add("-f, 100,000 records, 500,000 lines: CPU", s(flagged.cpu),
                      f"{s(plain.cpu)} (assembly alone)",
                      f"<= 1.30x assembly alone ({flagged.cpu / plain.cpu:.2f}x)",
                      flagged.cpu <= 1.30 * plain.cpu)
            table.add("-f, 100,000 records, 500,000 lines: wall", s(flagged.wall),
                      f"{s(plain.wall)} (assembly alone)",
                      f"<= 1.30x assembly alone ({flagged.wall / plain.wall:.2f}x)",
                      flagged.wall <= 1.30 * plain.wall)

        if os.access(lister, os.X_OK):
            batch_rows(table, rusage, asm, lister, p, work, args.runs)

        if not args.no_callgrind and shutil.which("valgrind"):
            print("counting instructions under callgrind", file=sys.stderr)
            per_line = callgrind_per_line(asm, p("sample.asm"), SAMPLE_LINES, work)
            table.add(f"callgrind, {SAMPLE_LINES:,}-line sample", f"{per_line:,.0f} per line", "",
                      "<= 1,500 per line", per_line <= 1500)
        table.print()
        big = counts["big"]
        print(f"\nbig.asm: {big[1]:,} writes to standard output, {big[2]:,} to standard error")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
