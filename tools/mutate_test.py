#!/usr/bin/env python3
"""The mutation engine of tools/mutate on a small fixture: the changes each
kind makes, nothing in comments, strings, directives or template brackets,
and the file given back byte for byte."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

_here = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader("mutate", os.path.join(_here, "mutate"))
_spec = importlib.util.spec_from_loader("mutate", _loader)
mutate = importlib.util.module_from_spec(_spec)
_loader.exec_module(mutate)

# CRLF line ends and a byte that is not UTF-8 (in a comment), both of
# which must come back as they were.
FIXTURE = (
    b"#include <vector>  // a < b\r\n"
    b"#define LIMIT (1 < 2)\r\n"
    b"/* if (a < b) return 7; \xe9 */\r\n"
    b"int f(int a, int b) {\r\n"
    b"  const char* s = \"a < 1\";\r\n"
    b"  std::vector<int> v;\r\n"
    b"  if (a < b && s) return 0;\r\n"
    b"  g(a);\r\n"
    b"  for (int i = 0; i != b; i++) h(static_cast<int>(i) & 0x1f);\r\n"
    b"  return a >= 'x' ? true : b;\r\n"
    b"}\r\n"
)

# kind: (line, original, replacement) in the order of the text.
EXPECTED = {
    "flip": [(7, "<", ">="), (9, "!=", "=="), (10, ">=", "<")],
    "boundary": [(7, "<", "<="), (10, ">=", ">")],
    "logic": [(7, "&&", "||")],
    "const": [(7, "0", "1"), (9, "0", "1"), (9, "0x1f", "0x1e"), (9, "0x1f", "0x20"),
              (10, "'x'", "'w'"), (10, "'x'", "'y'"), (10, "true", "false")],
    "negate": [(7, "a < b && s", "!(a < b && s)"), (9, "i != b", "!(i != b)")],
    "drop": [(8, "g(a);", "{}"), (9, "h(static_cast<int>(i) & 0x1f);", "{}")],
    "return": [(7, "0", "1"), (10, "a >= 'x' ? true : b", "0"),
               (10, "a >= 'x' ? true : b", "1")],
}


def text():
    return FIXTURE.decode("utf-8", "surrogateescape")


class Kinds(unittest.TestCase):
    def test_each_kind_makes_its_changes_and_no_other(self):
        for kind, expected in EXPECTED.items():
            with self.subTest(kind=kind):
                found = mutate.mutants_of("f.cc", text(), (kind,))
                self.assertEqual([(m.line, m.original, m.replacement) for m in found], expected)

    def test_all_kinds_together_are_the_kinds_one_by_one_in_text_order(self):
        together = mutate.mutants_of("f.cc", text())
        one_by_one = [m for k in mutate.KINDS for m in mutate.mutants_of("f.cc", text(), (k,))]
        # A forced return that the constant kind already made is listed once.
        self.assertEqual(len(together), len(one_by_one) - 1)
        starts = [m.start for m in together]
        self.assertEqual(starts, sorted(starts))

    def test_a_mutant_changes_only_its_span(self):
        original = text()
        for m in mutate.mutants_of("f.cc", original):
            changed = m.apply(original)
            self.assertEqual(changed[: m.start], original[: m.start])
            self.assertEqual(changed[m.start + len(m.replacement):], original[m.end:])

    def test_the_place_and_lines_shown_are_the_mutants(self):
        m = mutate.mutants_of("f.cc", text(), ("flip",))[0]
        self.assertEqual((m.line, m.column), (7, 9))
        self.assertEqual(m.lines(text()), ("if (a < b && s) return 0;", "if (a >= b && s) return 0;"))


class Spread(unittest.TestCase):
    def test_max_keeps_mutants_spread_over_the_file(self):
        cases = [(None, list(range(10))), (20, list(range(10))), (3, [0, 3, 6]), (1, [0]), (0, [])]
        for count, expected in cases:
            with self.subTest(count=count):
                self.assertEqual(mutate.spread(list(range(10)), count), expected)


class Applied(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "f.cc")
        with open(self.path, "wb") as f:
            f.write(FIXTURE)

    def tearDown(self):
        self.dir.cleanup()

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def test_the_file_holds_the_mutant_and_then_its_own_bytes_again(self):
        original = mutate.read_source(self.path)
        for m in mutate.mutants_of("f.cc", original):
            with mutate.applied(self.path, original, m):
                self.assertEqual(self.read(), m.apply(original).encode("utf-8", "surrogateescape"))
            self.assertEqual(self.read(), FIXTURE)

    def test_the_file_is_given_back_when_the_run_is_interrupted(self):
        original = mutate.read_source(self.path)
        m = mutate.mutants_of("f.cc", original)[0]
        with self.assertRaises(KeyboardInterrupt):
            with mutate.applied(self.path, original, m):
                raise KeyboardInterrupt()
        self.assertEqual(self.read(), FIXTURE)

    def test_the_file_given_back_is_newer_than_the_mutant_so_it_is_rebuilt(self):
        original = mutate.read_source(self.path)
        m = mutate.mutants_of("f.cc", original)[0]
        with mutate.applied(self.path, original, m):
            os.utime(self.path, ns=(1, 1))
        self.assertGreater(os.stat(self.path).st_mtime_ns, 1)


if __name__ == "__main__":
    unittest.main()
