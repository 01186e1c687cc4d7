"""Helpers of the end-to-end tests: run koba-sim on a private copy of a
simulator root and look at what it printed and wrote.

The environment (set by CTest) names the binary and the roots:
KOBA_SIM, KOBA_ROOT, KOBA_ROOT_CREW_OUTDATED, KOBA_ROOT_CREW_MISSING,
KOBA_ROOT_NOSOUND, KOBA_LINT (the transcript checker, tools/transcript-check).
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

SIM = os.environ.get("KOBA_SIM", "")
ROOTS = {
    "current": os.environ.get("KOBA_ROOT", ""),
    "outdated": os.environ.get("KOBA_ROOT_CREW_OUTDATED", ""),
    "nocrew": os.environ.get("KOBA_ROOT_CREW_MISSING", ""),
    "nosound": os.environ.get("KOBA_ROOT_NOSOUND", ""),
}
LINT = os.environ.get("KOBA_LINT", "")


class Failure(Exception):
    pass


class Skipped(Exception):
    """What the case needs is not on this machine; CTest shows it as skipped."""


SKIP_STATUS = 77


WORK_DIRS = []  # removed when the case passes, kept for a look when it fails


def check(cond, what):
    if not cond:
        raise Failure(what)


LINE = re.compile(r"^\[ *(-?\d+\.\d{2})\] (\S+)(?: (.*))?$")


class Result:
    def __init__(self, proc, work, lines):
        self.status = proc.returncode
        self.stdout = proc.stdout
        # The note naming the files a run found by name is kept apart from
        # the rest of stderr: the cases look at errors, notes and progress.
        err = proc.stderr.decode("utf-8").splitlines(True)
        self.played = [x.rstrip("\n") for x in err if x.startswith("koba-sim: playing ")]
        self.stderr = "".join(x for x in err if not x.startswith("koba-sim: playing "))
        self.work = work
        self.lines = lines  # (time, kind, rest) per transcript line

    def kinds(self, kind):
        return [(t, r) for (t, k, r) in self.lines if k == kind]

    def at(self, time, kind=None):
        return [(k, r) for (t, k, r) in self.lines if abs(t - time) < 0.005 and (kind is None or k == kind)]

    def hud_at(self, time):
        """The texts of the hud lines printed at this time: (x, y, align, colour, opaque, text)."""
        out = []
        for (k, r) in self.at(time, "hud"):
            m = re.match(r'^(\S+) (-?\d+) (-?\d+) (center|left|right) (#[0-9A-F]{6})( opaque #[0-9A-F]{6})? "(.*)"$', r)
            check(m, "hud line of an unexpected form: %r" % r)
            text = re.sub(r'\\(.)', r'\1', m.group(7))
            out.append((int(m.group(2)), int(m.group(3)), m.group(4), m.group(5),
                        (m.group(6) or "").replace(" opaque ", ""), text))
        return out

    def telemetry(self, name="telemetry.csv"):
        with open(os.path.join(self.work, name), newline="", encoding="latin-1") as f:
            return list(csv.DictReader(f))

    def show(self):
        return "exit %s\n--- stderr\n%s\n--- stdout (first 60 lines)\n%s" % (
            self.status, self.stderr, "\n".join(self.stdout.decode("latin-1").splitlines()[:60]))


def private_root(variant="current"):
    """A copy of a root for this test alone: runs write into their root (the
    sound log, the crew add-on's transfer files), and tests run side by side."""
    src = ROOTS[variant]
    check(src and os.path.isdir(src), "no %s root at %r" % (variant, src))
    work = tempfile.mkdtemp(prefix="koba-e2e-")
    WORK_DIRS.append(work)
    root = os.path.join(work, "root")
    shutil.copytree(src, root, ignore=shutil.ignore_patterns("Sonex_Log.txt", "ZEmotmp*.cfg"))
    return work, root


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)


def lint(data):
    check(LINT and os.path.isfile(LINT), "no transcript checker at %r" % LINT)
    p = subprocess.run([sys.executable, LINT], input=data, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(p.returncode == 0, "transcript-check found:\n" + p.stdout.decode("utf-8", "replace"))


def run(args, variant="current", files=None, cwd=None, expect_status=0, work=None, lint_it=True, out=True,
        stdin=None):
    """Runs koba-sim run ... with --root on a private root. files: {relative
    path under the work folder: text} written first. Relative output paths go
    under the work folder (--out WORK) unless out is False. The transcript is
    linted unless lint_it is False; lint_it None: stdout is no transcript."""
    if work is None:
        work, root = private_root(variant)
    else:
        root = os.path.join(work, "root")
    for rel, text in (files or {}).items():
        write(os.path.join(work, rel), text)
    cmd = [SIM] + list(args[:2]) + ["--root", root] + (["--out", work] if out else []) + list(args[2:])
    proc = subprocess.run(cmd, cwd=cwd or work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600,
                          input=stdin)
    lines = []
    for raw in (proc.stdout.decode("utf-8").splitlines() if lint_it is not None else []):
        m = LINE.match(raw)
        check(m, "not a transcript line: %r" % raw)
        lines.append((float(m.group(1)), m.group(2), m.group(3) or ""))
    r = Result(proc, work, lines)
    if expect_status is not None:
        check(r.status == expect_status, "expected exit %d\n%s" % (expect_status, r.show()))
    if lint_it:
        lint(proc.stdout)
    return r


def bundled(name):
    """The timeline beside a bundled scenario, in the private root."""
    return ["--timeline", os.path.join("root", "Scenarios", "KOBA", name + ".tml")]


def bad_input(args, mentions, variant="current", files=None):
    """A refused run: exit 2, exactly one line on stderr that names the
    problem, nothing on stdout."""
    r = run(args, variant=variant, files=files, expect_status=2)
    check(r.stdout == b"", "stdout must stay empty:\n" + r.show())
    err = r.stderr.splitlines()
    check(len(err) == 1, "expected one line on stderr:\n" + r.show())
    check(err[0].startswith("koba-sim: "), "the line starts with 'koba-sim: ': %r" % err[0])
    for m in mentions:
        check(m in err[0], "the error should mention %r: %r" % (m, err[0]))
    return r


def main(cases):
    """python3 FILE CASE: runs one case function by name; python3 FILE
    --list: prints the case names, one a line (CMake makes a test of each)."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print("usage: %s CASE (one of: %s)" % (sys.argv[0], " ".join(sorted(cases))))
        sys.exit(2)
    check(SIM and os.path.exists(SIM), "no koba-sim at %r" % SIM)
    try:
        cases[sys.argv[1]]()
    except Failure as e:
        print("FAILED: %s" % e)
        print("work folders kept: %s" % " ".join(WORK_DIRS))
        sys.exit(1)
    except Skipped as e:
        print("skipped: %s" % e)
        for w in WORK_DIRS:
            shutil.rmtree(w, ignore_errors=True)
        sys.exit(SKIP_STATUS)
    for w in WORK_DIRS:
        shutil.rmtree(w, ignore_errors=True)
    print("ok")
