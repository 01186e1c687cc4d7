#!/usr/bin/env python3
"""clang-tidy (the checks of the repository's .clang-tidy) over the project's
own sources of a build's compile_commands.json.

python3 tidy.py BUILD [JOBS]: every finding fails (exit 1), but a function
longer than the size check allows is only reported when it is listed in
long-functions.txt beside this file, and the size check is not applied to
test files (tests are not cut to fit it). Exit 77 (skipped) without
clang-tidy or without the compile commands.
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FINDING = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): (.*) \[([\w.,-]+)\]$")
SIZE = re.compile(r"^function '([^']+)' exceeds")
LINES = re.compile(r"^(/[^:]+):(\d+):\d+: note: (\d+) lines including")


def project_file(path):
    rel = os.path.relpath(path, ROOT)
    return None if rel.startswith("..") or rel.split(os.sep)[0].startswith(("build", "out")) else rel


def is_test(rel):
    return "tests" in rel.split(os.sep)[:-1] or rel.startswith("tests" + os.sep)


def listed():
    out = set()
    with open(os.path.join(HERE, "long-functions.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                out.add(tuple(line.split()))
    return out


def tidy(tool, build, source):
    # -Wno-error: the build's -Werror is gcc's; clang's own warnings are left
    # out by .clang-tidy, and an error must not stand for one.
    p = subprocess.run([tool, "-p", build, "--quiet", "--extra-arg=-Wno-error", source], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, cwd=ROOT)
    return p.stdout.decode("utf-8", "replace")


def main():
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else (os.cpu_count() or 2)
    tool = shutil.which("clang-tidy")
    db = os.path.join(build, "compile_commands.json")
    if not tool or not os.path.isfile(db):
        print("skipped: no %s" % ("clang-tidy" if not tool else db))
        return 77
    with open(db) as f:
        sources = sorted({e["file"] for e in json.load(f) if project_file(e["file"])})
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        outputs = list(pool.map(lambda s: tidy(tool, build, s), sources))
    known = listed()
    faults, long_ones, lengths = set(), set(), {}
    for text in outputs:
        for line in text.splitlines():
            m = LINES.match(line)
            if m:
                lengths[(project_file(m.group(1)), m.group(2))] = m.group(3)
            m = FINDING.match(line)
            if not m:
                continue
            rel = project_file(m.group(1))
            if rel is None:
                continue
            size = SIZE.match(m.group(5)) if m.group(6) == "readability-function-size" else None
            if size and is_test(rel):
                continue
            if size and (rel, size.group(1)) in known:
                long_ones.add((rel, m.group(2), size.group(1)))
                continue
            faults.add("%s:%s:%s: %s [%s]" % (rel, m.group(2), m.group(3), m.group(5), m.group(6)))
    for rel, line, name in sorted(long_ones):
        print("long function (listed): %s:%s %s, %s lines" % (rel, line, name, lengths.get((rel, line), "?")))
    found = {(rel, name) for rel, _, name in long_ones}
    for rel, name in sorted(known - found):
        print("note: %s %s is no longer too long; take it off long-functions.txt" % (rel, name))
    for f in sorted(faults):
        print(f)
    print("clang-tidy: %d sources, %d findings that fail, %d long functions listed" %
          (len(sources), len(faults), len(long_ones)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
