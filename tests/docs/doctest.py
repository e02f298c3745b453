#!/usr/bin/env python3
# Runs the examples of the documents: each console block of a Markdown page
# (commands after "$ ", their output below) and each example block of a man
# page's EXAMPLES section, in one shell per document in a scratch folder, and
# compares what the commands print with what the document shows. Source
# blocks marked as files are written there first. tests/docs/README.md has
# the rules; --update writes the output the tools print into the documents.
#
#   doctest.py --path DIR... [--install BUILD] [--update] DOC...
import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STAMP_MASK = "YYYY/MM/DD HH:MM:SS"
STAMP = re.compile(r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d")
DIRECTIVE = re.compile(r"^\s*(?:<!--|\.\\\")\s*doctest:\s*(.*?)\s*(?:-->)?\s*$")
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([\w+-]*)\s*$")
COMMAND_TIMEOUT = 600


class Block:
    """One example: its kind, where its text lies, and its directives."""

    def __init__(self, kind, first, lines, directives, line_no):
        self.kind = kind  # "console" or "file"
        self.first = first  # index of the block's first text line in the document
        self.lines = lines  # the text lines, unescaped
        self.directives = directives
        self.line_no = line_no  # 1-based line of the opening fence, for messages


class Problem(Exception):
    pass


def parse_directives(pending, where):
    out = {}
    for text in pending:
        m = re.match(r"(skip|file|requires)\b\s*(.*)$", text)
        if not m:
            raise Problem(f"{where}: unknown doctest directive '{text}'")
        word, arg = m.groups()
        if word == "skip" and not re.fullmatch(r"\(.+\)", arg):
            raise Problem(f"{where}: 'doctest: skip' needs a reason in parentheses")
        if word in ("file", "requires") and not arg:
            raise Problem(f"{where}: 'doctest: {word}' needs a path")
        out[word] = arg
    return out


def markdown_blocks(text_lines, path):
    blocks, pending, i = [], [], 0
    while i < len(text_lines):
        line = text_lines[i]
        d = DIRECTIVE.match(line)
        if d and line.lstrip().startswith("<!--"):
            pending.append(d.group(1))
            i += 1
            continue
        f = FENCE.match(line)
        if not f:
            if line.strip():
                pending = []
            i += 1
            continue
        indent, fence, info = f.groups()
        end = i + 1
        while end < len(text_lines) and not (
            text_lines[end].strip().startswith(fence[0] * len(fence))
            and text_lines[end].strip().strip(fence[0]) == ""
        ):
            end += 1
        where = f"{path}:{i + 1}"
        directives = parse_directives(pending, where)
        body = [l[len(indent):] if l.startswith(indent) else l.lstrip() for l in text_lines[i + 1:end]]
        pending = []
        if "skip" not in directives:
            if "file" in directives:
                blocks.append(Block("file", i + 1, body, directives, i + 1))
            elif info == "console":
                blocks.append(Block("console", i + 1, body, directives, i + 1))
            else:
                raise Problem(f"{where}: a ```{info} block needs 'doctest: file NAME' "
                              "or 'doctest: skip (reason)' before it")
        i = end + 1
    return blocks


def roff_text(line):
    return (line.replace("\\-", "-").replace("\\e", "\\").replace("\\(aq", "'")
            .replace("\\(dq", '"').replace("\\&", ""))


def roff_line(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def man_blocks(text_lines, path):
    blocks, pending, in_examples, i = [], [], False, 0
    while i < len(text_lines):
        line = text_lines[i]
        if line.startswith(".SH"):
            in_examples = line.split(None, 1)[1:] == ["EXAMPLES"]
        d = DIRECTIVE.match(line)
        if in_examples and d and line.startswith('.\\"'):
            pending.append(d.group(1))
        elif in_examples and line.strip() in (".EX", ".nf"):
            close = ".EE" if line.strip() == ".EX" else ".fi"
            end = i + 1
            while end < len(text_lines) and text_lines[end].strip() != close:
                end += 1
            where = f"{path}:{i + 1}"
            directives = parse_directives(pending, where)
            pending = []
            body = [roff_text(l) for l in text_lines[i + 1:end]]
            if "skip" not in directives:
                if not any(l.startswith("$ ") for l in body):
                    raise Problem(f"{where}: an example without '$ ' commands needs "
                                  "'.\\\" doctest: skip (reason)' before it")
                blocks.append(Block("console", i + 1, body, directives, i + 1))
            i = end
        i += 1
    return blocks


def commands_of(block):
    """(command, first output line index, output lines) for each '$ ' line."""
    out, i, lines = [], 0, block.lines
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise Problem(f"line {block.first + i + 1}: output before the first '$ ' command")
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command += "\n" + lines[i]  # bash reads the backslash and line end as one blank
        i += 1
        start = i
        while i < len(lines) and not lines[i].startswith("$ "):
            i += 1
        out.append((command, block.first + start, lines[start:i]))
    return out


class Shell:
    """One bash for a document: commands share its folder and variables."""

    def __init__(self, cwd, env):
        self.proc = subprocess.Popen(
            ["bash", "--noprofile", "--norc"], cwd=cwd, env=env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.buffer = b""

    def run(self, command):
        # The end of a command's output is a marker no tool prints; the
        # status is put back so that "echo $?" in the next command sees it.
        script = ("{ " + command + "\n} </dev/null\n"
                  "__doctest=$?; printf '\\036\\036'; (exit $__doctest)\n")
        self.proc.stdin.write(script.encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + COMMAND_TIMEOUT
        fd = self.proc.stdout.fileno()
        while b"\036\036" not in self.buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                raise Problem(f"'{command}' ran longer than {COMMAND_TIMEOUT} s")
            chunk = os.read(fd, 65536)
            if not chunk:
                raise Problem(f"the shell ended during '{command}'")
            self.buffer += chunk
        output, _, self.buffer = self.buffer.partition(b"\036\036")
        return output.decode("utf-8", "replace")

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            # The shell and whatever it started: they are a session of their own.
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


def mask_stamps(text, started, ended):
    """Masks the timestamps of local times from the command's run."""
    stamps = {time.strftime("%Y/%m/%d %H:%M:%S", time.localtime(t))
              for t in range(int(started) - 1, int(ended) + 2)}
    return STAMP.sub(lambda m: STAMP_MASK if m.group(0) in stamps else m.group(0), text)


def normalized(text):
    lines = [l.rstrip() for l in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def matches(expected, actual):
    """Line by line; an expected line "..." stands for any lines, none included."""
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


def run_document(path, args, scratch):
    with open(path, encoding="utf-8") as f:
        text_lines = f.read().split("\n")
    is_man = re.search(r"\.\d$", path) is not None
    blocks = (man_blocks if is_man else markdown_blocks)(text_lines, path)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    shutil.copytree(os.path.join(REPO, "examples"), os.path.join(home, "examples"))
    local = os.path.join(home, ".local")
    if args.install:
        # As a user's install into ~/.local, whose bin/ is on PATH: find_package
        # finds the CMake package from there.
        done = subprocess.run(["cmake", "--install", args.install, "--prefix", local],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            raise Problem(f"cmake --install {args.install} failed:\n{done.stdout}")
    env = dict(os.environ)
    search = args.path + [os.path.join(local, "bin"), os.environ.get("PATH", "/usr/bin:/bin")]
    env.update({
        "HOME": home, "LC_ALL": "C.UTF-8", "TERM": "dumb", "PATH": os.pathsep.join(search),
        "GIT_CONFIG_NOSYSTEM": "1", "GIT_AUTHOR_NAME": "A U Thor",
        "GIT_AUTHOR_EMAIL": "author@example.org", "GIT_COMMITTER_NAME": "A U Thor",
        "GIT_COMMITTER_EMAIL": "author@example.org",
    })
    env.pop("NO_COLOR", None)
    for name in ("CMAKE_GENERATOR", "CMAKE_PREFIX_PATH", "MAKEFLAGS"):
        env.pop(name, None)
    shell = Shell(os.path.join(home, "examples") if is_man else home, env)
    failures, edits, ran = [], [], 0
    try:
        for block in blocks:
            req = block.directives.get("requires")
            if req and not os.path.exists(os.path.join(REPO, req)):
                print(f"{path}:{block.line_no}: not run: needs {req}")
                continue
            if block.kind == "file":
                name = block.directives["file"]
                target = shell.run("pwd").strip()
                full = os.path.join(target, name)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write("\n".join(block.lines) + "\n")
                continue
            for command, at, shown in commands_of(block):
                started = time.time()
                actual = shell.run(command)
                actual = mask_stamps(actual, started, time.time()).replace(home, "~")
                ran += 1
                got = normalized(actual)
                if matches(normalized("\n".join(shown)), got):
                    continue
                failures.append(f"{path}:{at}: $ {command}\n  shown:\n"
                                + "".join(f"    {l}\n" for l in shown)
                                + "  printed:\n" + "".join(f"    {l}\n" for l in got))
                edits.append((at, len(shown), [roff_line(l) for l in got] if is_man else got))
    finally:
        shell.close()
    if args.update and edits:
        for at, count, new in sorted(edits, reverse=True):
            text_lines[at:at + count] = new
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(text_lines))
        print(f"{path}: {len(edits)} output(s) rewritten")
        return ran, []
    return ran, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--path", action="append", default=[],
                        help="a folder put on PATH ahead of the others (the built tools)")
    parser.add_argument("--install", metavar="BUILD",
                        help="install this build into ~/.local of each scratch folder")
    parser.add_argument("--update", action="store_true",
                        help="write what the commands print into the documents")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folders")
    parser.add_argument("docs", nargs="+")
    args = parser.parse_args()
    args.path = [os.path.abspath(p) for p in args.path]
    total, failed = 0, 0
    for doc in args.docs:
        scratch = tempfile.mkdtemp(prefix="doctest-")
        try:
            ran, failures = run_document(doc, args, scratch)
        except Problem as problem:
            ran, failures = 0, [str(problem)]
        finally:
            if args.keep:
                print(f"{doc}: scratch folder {scratch}")
            else:
                shutil.rmtree(scratch, ignore_errors=True)
        total += ran
        failed += len(failures)
        for failure in failures:
            print(failure, file=sys.stderr)
        print(f"{doc}: {ran} command(s), {len(failures)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
