#!/usr/bin/env python3
# The documents' runner on small documents of its own: it must fail on an
# output that differs, on a block without a mark and on a skip without a
# reason, carry the folder and the status from one command to the next,
# mask the timestamps of the run only, and --update must write the printed
# output back so that the next run passes, in Markdown and in roff.
import os
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "doctest.py")


def run(path, *extra):
    done = subprocess.run([sys.executable, RUNNER, *extra, path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


class RunnerTest(unittest.TestCase):
    def document(self, text, name="page.md"):
        folder = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_outputs_are_compared(self):
        cases = [
            ("$ echo hi\nhi\n", 0),
            ("$ echo hi\nho\n", 1),
            ("$ echo hi\n", 1),  # printed more than shown
            ("$ true\nhi\n", 1),  # shown more than printed
            ("$ printf 'a\\nb\\nc\\n'\na\n...\nc\n", 0),
            ("$ printf 'a\\nc\\n'\na\n...\nc\n", 0),
            ("$ printf 'a\\nb\\n'\na\n...\nc\n", 1),
            ("$ echo one \\\n  two\none two\n", 0),
            ("$ echo out; echo err >&2\nout\nerr\n", 0),
        ]
        for block, status in cases:
            with self.subTest(block=block):
                code, out = run(self.document(f"```console\n{block}```\n"))
                self.assertEqual(code, status, out)

    def test_folder_status_and_files_carry_over(self):
        code, out = run(self.document(
            "```console\n$ mkdir -p a/b && cd a\n$ false\n$ echo $?\n1\n```\n\n"
            "<!-- doctest: file b/x.txt -->\n```text\nwritten\n```\n\n"
            "```console\n$ cat b/x.txt\nwritten\n$ ls ~/examples/menu.asm\n"
            "~/examples/menu.asm\n```\n"))
        self.assertEqual(code, 0, out)

    def test_stamps_of_the_run_are_masked(self):
        code, out = run(self.document(
            "```console\n$ date '+%Y/%m/%d %H:%M:%S done'\nYYYY/MM/DD HH:MM:SS done\n"
            "$ echo '2001/02/03 04:05:06 old'\n2001/02/03 04:05:06 old\n```\n"))
        self.assertEqual(code, 0, out)

    def test_marks(self):
        cases = [
            ("```asm\nHALT\n```\n", 1),
            ("<!-- doctest: skip -->\n```asm\nHALT\n```\n", 1),
            ("<!-- doctest: frobnicate -->\n```asm\nHALT\n```\n", 1),
            ("<!-- doctest: skip (a fragment) -->\n```asm\nHALT\n```\n", 0),
            ("<!-- doctest: skip (not run) -->\n```console\n$ false\nnothing\n```\n", 0),
            ("<!-- doctest: requires no/such/file -->\n```console\n$ echo x\ny\n```\n", 0),
        ]
        for text, status in cases:
            with self.subTest(text=text):
                code, out = run(self.document(text))
                self.assertEqual(code, status, out)

    def test_update_writes_the_output_back(self):
        path = self.document("Text.\n\n```console\n$ printf 'x-1\\ny\\n'\nold\n$ echo same\nsame\n```\n")
        self.assertEqual(run(path)[0], 1)
        self.assertEqual(run(path, "--update")[0], 0)
        with open(path) as f:
            self.assertEqual(f.read(), "Text.\n\n```console\n$ printf 'x-1\\ny\\n'\nx-1\ny\n"
                                       "$ echo same\nsame\n```\n")
        self.assertEqual(run(path)[0], 0)

    def test_man_page_examples(self):
        page = (".TH X 1\n.SH NAME\nx \\- y\n.SH EXAMPLES\n.EX\n$ echo a\\-b\nold\n.EE\n"
                ".\\\" doctest: skip (no prompt)\n.nf\nx \\-y\n.fi\n.SH SEE ALSO\n.nf\nnot run\n.fi\n")
        path = self.document(page, "x.1")
        self.assertEqual(run(path)[0], 1)
        self.assertEqual(run(path, "--update")[0], 0)
        with open(path) as f:
            self.assertIn("$ echo a\\-b\na\\-b\n.EE\n", f.read())
        self.assertEqual(run(path)[0], 0)


if __name__ == "__main__":
    unittest.main()
