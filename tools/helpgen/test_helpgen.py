"""The help generator: what each construct of the markup becomes, and the
mistakes it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helpgen  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def rtf(text):
    return helpgen.build(text).decode("ascii")


class Constructs(unittest.TestCase):
    def test_each_construct(self):
        doc = "% T\n# One\nSome **bold** and `code`.\n\n- item\n  goes on\n| a | b |\n| 1 | 2 |\n## Sub\n# Two\nx\n"
        out = rtf(doc)
        cases = [
            ("title", "\\b\\fs32\\cf1 T\\par"),
            ("contents heading", "\\cf1 Contents\\par"),
            ("contents entry", "\\cf2\\ul One\\par"),
            ("second entry", "\\cf2\\ul Two\\par"),
            ("topic heading", "\\keepn\\b\\fs26\\cf1 One\\par"),
            ("bold", "{\\b bold}"),
            ("code", "{\\f1 code}"),
            ("item joined with its continuation", "\\bullet\\tab item goes on\\par"),
            ("table head", "\\intbl \\b a\\b0\\cell"),
            ("table body", "\\intbl 1\\cell"),
            ("sub-heading", "\\keepn\\b Sub\\par"),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.assertIn(expected, out)
        self.assertTrue(out.startswith("{\\rtf1\\ansi\\ansicpg1252"))
        self.assertLess(out.index("\\ul One"), out.index("\\ul Two"))
        self.assertLess(out.index("\\ul Two"), out.index("\\fs26\\cf1 One"))

    def test_escapes(self):
        cases = [
            ("braces and backslashes", "a{b}c\\d", "a\\{b\\}c\\\\d"),
            ("windows-1252 letters", "caf\u00e9", "caf\\'e9"),
            ("plain star and backtick", "2 \\* 3 \\`x", "2 * 3 `x"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertIn(expected, rtf("% T\n# A\n" + text + "\n"))

    def test_mistakes_are_refused(self):
        cases = [
            ("no title", "# A\nx\n"),
            ("title twice", "% T\n% U\n# A\n"),
            ("no topic", "% T\nx\n"),
            ("same topic twice", "% T\n# A\n# A\n"),
            ("a topic called Contents", "% T\n# Contents\n"),
            ("heading without space", "% T\n#A\n"),
            ("ragged table", "% T\n# A\n| a | b |\n| 1 |\n"),
            ("unclosed row", "% T\n# A\n| a | b\n"),
            ("character outside the code page", "% T\n# A\n\u4e00\n"),
        ]
        for name, text in cases:
            with self.subTest(name):
                with self.assertRaises(helpgen.HelpError):
                    helpgen.build(text)


class CommandLine(unittest.TestCase):
    def run_tool(self, source_text):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "in.txt")
            output = os.path.join(folder, "out.hlp")
            with open(source, "w", encoding="utf-8") as handle:
                handle.write(source_text)
            done = subprocess.run([sys.executable, helpgen.__file__, source, output], capture_output=True, text=True)
            written = None
            if os.path.exists(output):
                with open(output, "rb") as handle:
                    written = handle.read()
            return done, written

    def test_writes_the_document_or_reports_the_line(self):
        done, written = self.run_tool("% T\n# A\nx\n")
        self.assertEqual(done.returncode, 0)
        self.assertTrue(written.startswith(b"{\\rtf1"))
        done, written = self.run_tool("% T\n#A\n")
        self.assertEqual(done.returncode, 1)
        self.assertIn("2: a heading needs a space", done.stderr)
        self.assertIsNone(written)

    def test_the_program_help_builds_with_every_topic(self):
        with open(os.path.join(ROOT, "picker", "help", "ravlin.txt"), encoding="utf-8") as handle:
            out = rtf(handle.read())
        for topic in ["What Ravlin does", "Sampling with F2", "The loupe and pixel steps", "The six notations", "Choosing a colour",
                      "Several monitors", "Compact and expanded size", "Stay On Top", "Where the options are kept", "Keys"]:
            with self.subTest(topic):
                self.assertIn("\\cf2\\ul " + topic + "\\par", out)


if __name__ == "__main__":
    unittest.main()
