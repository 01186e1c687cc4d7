#!/usr/bin/env python3
"""The folders' "May call" rules, checked against the includes of their code.

python3 include_rules.py [ROOT]: reads every C and C++ source under ROOT (the
repository by default), finds the folder that owns it (the nearest folder
above it with a README.md) and prints every quoted include that its README
does not allow; exit 1 when there is one, 0 when there is none.

A README's rule is its sentence that starts with "may call" (any case), up to
the first ';' or the end of the sentence. Every path it names, such as
`host/`, `sim/World.h` or `ShuttlePB.h` (the folder's own), is allowed: a
folder with everything below it, a file alone. A folder's own files are always
allowed. The tests of a folder (a tests/ folder below it) may call, besides,
the stand-in simulator (sim/), the shared test world (tests/world/), the test
doubles of other folders (anything in a tests/ folder) and the paths of the
README's sentence that starts with "tests may also call".
"""
import os
import re
import sys

SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
SKIP = ("build", "out", ".git")  # build and output folders at the top
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PATH = re.compile(r"[A-Za-z0-9_.+-]+(?:/[A-Za-z0-9_.+-]+)*/?")
TESTS_ALLOWED = ("sim/", "tests/world/")


def sentence(text, start):
    """The rule sentence of a README that starts with `start`, or None."""
    flat = " ".join(text.split())
    m = re.search(r"(?i)(?:^|[\s(])" + start + r":?(.*?)(?:;|\.(?=\s|$)|$)", flat)
    return m.group(1) if m else None


def rule_paths(words, root, folder):
    """The paths a rule names, each checked to exist: (folders, files, missing)."""
    folders, files, missing = [], [], []
    for tok in PATH.findall(words.replace("`", " ").replace('"', " ")):
        if "/" not in tok and not tok.endswith(".h"):
            continue
        tok = tok.rstrip(".")
        for cand in (os.path.join(folder, tok), tok):
            full = os.path.join(root, cand)
            if os.path.isdir(full):
                folders.append(cand.rstrip("/") + "/")
                break
            if os.path.isfile(full):
                files.append(cand)
                break
        else:
            missing.append(tok)
    return folders, files, missing


def allows(folders, files, path):
    return path in files or any(path.startswith(f) for f in folders)


class Owner:
    def __init__(self, root, folder):
        self.folder = folder
        with open(os.path.join(root, folder, "README.md"), encoding="utf-8") as f:
            text = f.read()
        self.problems = []
        words = sentence(text, "may call")
        if words is None:
            self.problems.append("%s/README.md: no \"May call\" rule" % folder)
            words = ""
        self.folders, self.files, missing = rule_paths(words, root, folder)
        extra = sentence(text, "tests may also call") or ""
        self.test_folders, self.test_files, missing_t = rule_paths(extra, root, folder)
        for m in missing + missing_t:
            self.problems.append("%s/README.md: the rule names %s, which is not in the tree" % (folder, m))


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        if rel == ".":
            dirnames[:] = [d for d in dirnames if not (d.startswith(SKIP) or d.startswith("."))]
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCES):
                yield os.path.normpath(os.path.join(rel, name))


def owner_folder(root, path):
    d = os.path.dirname(path)
    while d:
        if os.path.isfile(os.path.join(root, d, "README.md")):
            return d
        d = os.path.dirname(d)
    return None


def check(root):
    """Every problem found under root, one line each."""
    owners, problems = {}, []
    for path in sources(root):
        folder = owner_folder(root, path)
        if folder is None:
            continue  # the top-level folder's own sources: none today
        if folder not in owners:
            owners[folder] = Owner(root, folder)
            problems += owners[folder].problems
        o = owners[folder]
        is_test = "tests" in os.path.relpath(path, folder).split(os.sep)[:-1]
        with open(os.path.join(root, path), encoding="latin-1") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                local = os.path.normpath(os.path.join(os.path.dirname(path), name))
                target = local if os.path.isfile(os.path.join(root, local)) else os.path.normpath(name)
                if not os.path.isfile(os.path.join(root, target)):
                    problems.append("%s:%d: includes %s, which is not in the tree" % (path, number, name))
                    continue
                if target.startswith(folder + "/") and owner_folder(root, target) == folder:
                    continue
                if allows(o.folders, o.files, target):
                    continue
                if is_test and (allows(o.test_folders, o.test_files, target) or
                                target.startswith(TESTS_ALLOWED) or
                                target.startswith(folder + "/") or
                                "tests" in target.split("/")[:-1]):
                    continue
                problems.append("%s:%d: includes %s, which %s/README.md does not allow" %
                                (path, number, target, folder))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
