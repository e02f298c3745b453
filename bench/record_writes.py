#!/usr/bin/env python3
"""Records the write calls of one run of the tool with strace, for the floor
program to replay: one little-endian 32-bit word per call, the count the
call returned in the low 31 bits and the top bit set for standard error.
Both streams go to /dev/null while recording.

    bench/record_writes.py big.writes -- build/bench/tools/asm/asm big.asm
    build/bench/bench/floor big.writes big.asm >/dev/null 2>/dev/null
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

_CALL = re.compile(r"^write\((\d+), .*\)\s+=\s+(-?\d+)")


def record(out_path, command):
    """Runs `command` under strace and writes the recording to `out_path`.
    Returns the number of write calls to each descriptor."""
    strace = shutil.which("strace")
    if strace is None:
        raise RuntimeError("strace is missing (apt-get install strace)")
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        with open(os.devnull, "r+b") as null:
            status = subprocess.run(
                [strace, "-qq", "-e", "trace=write", "-e", "signal=none", "-s", "0", "-o", trace,
                 *command],
                stdin=null, stdout=null, stderr=null).returncode
        calls, counts = [], {1: 0, 2: 0}
        with open(trace) as f:
            for line in f:
                m = _CALL.match(line)
                if not m:
                    continue
                fd, n = int(m.group(1)), int(m.group(2))
                # Other descriptors are not the tool's streams (a sanitizer's
                # own pipes, say); failed calls wrote nothing.
                if fd not in counts or n < 0:
                    continue
                counts[fd] += 1
                calls.append(n | (1 << 31 if fd == 2 else 0))
    with open(out_path, "wb") as f:
        f.write(struct.pack(f"<{len(calls)}I", *calls))
    return status, counts


def main(argv):
    if len(argv) < 4 or argv[2] != "--":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    status, counts = record(argv[1], argv[3:])
    print(f"{argv[1]}: {counts[1]} writes to standard output, {counts[2]} to standard error "
          f"(exit status {status})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
