#!/usr/bin/env python3
"""The include-rule checker on small trees made for each case, then on the
repository itself. Run by CTest in the build folder (the trees go there)."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rules  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A small house: a/ may call b/ and the one file c/C1.h; b/ may call nothing;
# sim/ and tests/world/ stand for the test bench; d/ has its tests' extras.
BASE = {
    "a/README.md": "# a\n\nMay call: b/ and `c/C1.h` (one file of c).\n",
    "a/A.h": "#pragma once\n",
    "b/README.md": "# b\n\nMay call: nothing; it is included by a/.\n",
    "b/B.h": "#pragma once\n",
    "b/B2.h": "#pragma once\n",
    "c/README.md": "# c\n\nMay call: nothing.\n",
    "c/C1.h": "#pragma once\n",
    "c/C2.h": "#pragma once\n",
    "c/tests/FakeC.h": "#pragma once\n",
    "d/README.md": "# d\n\nMay call: b/. Its tests may also call the\nsecond file of c (c/C2.h).\n",
    "d/sub/README.md": "# d/sub\n\nMay call: nothing.\n",
    "d/sub/S.h": "#pragma once\n",
    "sim/README.md": "# sim\n\nMay call: nothing.\n",
    "sim/World.h": "#pragma once\n",
    "tests/world/README.md": "# world\n\nMay call: sim/World.h.\n",
    "tests/world/ShelterWorld.h": "#pragma once\n",
}

CASES = [
    # (what, extra files, the problems expected)
    ("a folder and a file the rule names, an own file by either spelling",
     {"a/A.cpp": '#include "a/A.h"\n#include "A.h"\n#include "b/B.h"\n#include "b/B2.h"\n#include "c/C1.h"\n'}, []),
    ("a deliberately wrong include: a folder the rule does not name",
     {"b/B.cpp": '#include "b/B.h"\n\n#include "a/A.h"\n'},
     ["b/B.cpp:3: includes a/A.h, which b/README.md does not allow"]),
    ("a file rule allows that file only",
     {"a/A.cpp": '#include "c/C2.h"\n'},
     ["a/A.cpp:1: includes c/C2.h, which a/README.md does not allow"]),
    ("the rule ends at ';': what follows names who includes the folder",
     {"b/B.cpp": '#include "a/A.h"\n'},
     ["b/B.cpp:1: includes a/A.h, which b/README.md does not allow"]),
    ("shipped code may not include another folder's test double",
     {"a/A.cpp": '#include "c/tests/FakeC.h"\n'},
     ["a/A.cpp:1: includes c/tests/FakeC.h, which a/README.md does not allow"]),
    ("tests may call the bench, test doubles and their folder's rule",
     {"a/tests/ATest.cpp": '#include "a/A.h"\n#include "b/B.h"\n#include "sim/World.h"\n'
                           '#include "tests/world/ShelterWorld.h"\n#include "c/tests/FakeC.h"\n'}, []),
    ("tests may not call what neither their folder nor the bench allows",
     {"a/tests/ATest.cpp": '#include "c/C2.h"\n'},
     ["a/tests/ATest.cpp:1: includes c/C2.h, which a/README.md does not allow"]),
    ("shipped code may not call the bench",
     {"a/A.cpp": '#include "sim/World.h"\n'},
     ["a/A.cpp:1: includes sim/World.h, which a/README.md does not allow"]),
    ("a README's extras for its tests are for the tests alone",
     {"d/tests/DTest.cpp": '#include "c/C2.h"\n', "d/D.cpp": '#include "c/C2.h"\n'},
     ["d/D.cpp:1: includes c/C2.h, which d/README.md does not allow"]),
    ("a subfolder with a README of its own is not its parent's",
     {"d/D.cpp": '#include "d/sub/S.h"\n', "d/sub/S.cpp": '#include "b/B.h"\n'},
     ["d/D.cpp:1: includes d/sub/S.h, which d/README.md does not allow",
      "d/sub/S.cpp:1: includes b/B.h, which d/sub/README.md does not allow"]),
    ("a folder without a rule, with code that includes nothing",
     {"e/README.md": "# e\n\nWhat it owns.\n", "e/E.h": "#pragma once\n"},
     ['e/README.md: no "May call" rule']),
    ("a rule that names a path not in the tree",
     {"e/README.md": "# e\n\nMay call: b/ and gone/Gone.h.\n", "e/E.h": "#pragma once\n"},
     ["e/README.md: the rule names gone/Gone.h, which is not in the tree"]),
    ("an include of a file that is not in the tree",
     {"a/A.cpp": '#include "b/Missing.h"\n'},
     ["a/A.cpp:1: includes b/Missing.h, which is not in the tree"]),
    ("system headers and commented includes are not looked at",
     {"b/B.cpp": '#include <a/A.h>\n// #include "a/A.h"\n'}, []),
]


class IncludeRules(unittest.TestCase):
    def test_fixture_trees(self):
        for what, extra, want in CASES:
            with self.subTest(what):
                root = tempfile.mkdtemp(prefix="include-rules-", dir=os.getcwd())
                try:
                    for rel, text in dict(BASE, **extra).items():
                        os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                        with open(os.path.join(root, rel), "w") as f:
                            f.write(text)
                    self.assertEqual(include_rules.check(root), want)
                finally:
                    shutil.rmtree(root)

    def test_the_repository_keeps_its_rules(self):
        self.assertEqual(include_rules.check(REPO), [])


if __name__ == "__main__":
    unittest.main()
