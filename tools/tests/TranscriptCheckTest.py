"""The transcript checker: lines it must take and lines it must refuse, and
the kinds it knows are those tools/README.md documents."""
import importlib.machinery
import os
import re
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = os.path.join(HERE, "..", "transcript-check")
loader = importlib.machinery.SourceFileLoader("transcript_check", PATH)
tc = types.ModuleType("transcript_check")
loader.exec_module(tc)

GOOD = [
    '[      0.05] create KOBA01 TARN\\Bin\\KOBA_CargoLeft',
    '[     10.00] hud KOBA1 5 168 left #008000 "KOBA INFLATING PLEASE WAIT 40%"',
    '[    140.15] hud KOBA1 512 34 center #FF0000 "Reentry temperature warning: 10.00C\u00b0"',
    '[    350.00] hud KOBA1 512 384 center #000000 opaque #C80000 "  DESTROYED !!!!  "',
    '[11675000.10] died KOBA1 "Ann Lee" no oxygen',
    '[     40.00] key KOBA1 M passed',
    '[     40.00] key KOBA1 0x1E shift ctrl taken',
    '[     27.80] message KOBA1 " \\"Bob\\" aged 35 entered into KOBA"',
    '[     27.80] message KOBA1 "tab\\x09 and \\\\"',
    '[     27.80] aboard KOBA1 "Bob" walked in (ZEmo_Bob)',
    '[      2.15] aboard KOBA2 "Ann Lee" transferred (ZEmoTKOBA2)',
    '[     41.50] aboard KOBA1 "Ann Lee" added',
    '[     60.00] left KOBA1 "Carla" to Rescue1 (ZEmoTRescue1)',
    '[     60.00] left KOBA1 "Carla" on foot (ZEmo_Carla)',
    '[     60.00] left KOBA1 "Carla"',
    '[    328.25] destroyed KOBA1 heating at 64.10 km, 6804.5 m/s, 10.69 Pa',
    '[      4.90] destroyed KOBA1 landing at -7.88 m/s',
    '[      0.00] destroyed KOBA1 as saved',
    '[10510000.05] warning KOBA1 oxygen 9.96 %',
    '[    140.15] warning KOBA1 heating 10.00',
    '[      0.00] warning KOBA1 3 crew not aboard (no crew add-on): kept in the scenario',
    '[     45.00] sleep KOBA1',
    '[     55.00] wake KOBA1',
    '[     20.00] page KOBA1 ingress',
    '[     90.00] summary KOBA1 awake, oxygen 99.99 %; aboard 0 (0 alive); left 2: "Carla" to Rescue1, "Bo" on foot',
    '[    400.00] summary KOBA1 destroyed, oxygen 99.96 %; aboard 2 (0 alive): "Ann Lee" dead, "Bo Kim" dead; left 0',
]

BAD = [
    ('[ 0.05] focus KOBA1', "not printed as"),              # too narrow
    ('[   10510000.05] focus KOBA1', "not printed as"),     # padded although wider than ten
    ('[      0.05] teleport KOBA1', "unknown kind"),
    ('[      0.05] key KOBA1 Q taken', "key line"),
    ('[      0.05] key KOBA1 M maybe', "key line"),
    ('[      0.05] page KOBA1 upside-down', "page line"),
    ('[      0.05] message KOBA1 "an "inner" quote"', "message line"),
    ('[      0.05] message KOBA1 "a raw\ttab"', "message line"),
    ('[      0.05] warning KOBA1 oxygen 9.9 %', "warning line"),
    ('[      0.05] aboard KOBA1 Bob walked in (ZEmo_Bob)', "aboard line"),
    ('[      0.05] summary KOBA1 awake, oxygen 99.99 %', "summary line"),
    ('[      0.05]  focus KOBA1', "not '["),
]


def lines(*texts):
    return [t.encode("utf-8") + b"\n" for t in texts]


def main():
    failed = 0

    def expect(cond, what):
        nonlocal failed
        if not cond:
            failed += 1
            print("FAILED: " + what)

    for line in GOOD:
        expect(tc.check(lines(line)) == [], "refused a good line %r: %r" % (line, tc.check(lines(line))))
    for line, why in BAD:
        faults = tc.check(lines(line))
        expect(len(faults) == 1 and why in faults[0][1], "%r: expected one fault about %r, got %r" % (line, why, faults))
    # Across lines: time order, the summary last, UTF-8.
    f = tc.check(lines("[      2.00] focus A", "[      1.00] focus A"))
    expect(f == [(2, "time 1.00 goes back from 2.00")], "time going back: %r" % f)
    f = tc.check(lines('[      2.00] summary A awake, oxygen 1.00 %; aboard 0 (0 alive); left 0', "[      2.00] focus A"))
    expect(f == [(2, "a focus line after the summary")], "after the summary: %r" % f)
    f = tc.check([b'[      2.00] message A "caf\xe9"\n'])
    expect(len(f) == 1 and "not UTF-8" in f[0][1], "a Windows-1252 byte: %r" % f)
    # The kinds the checker knows are the kinds tools/README.md documents.
    with open(os.path.join(HERE, "..", "README.md"), encoding="utf-8") as r:
        readme = r.read()
    section = readme.split("## Reading the transcript", 1)[1].split("\n## ", 1)[0]
    documented = set(re.findall(r"^\| `([a-z]+)` \| `", section, re.M))
    expect(documented == set(tc.KINDS), "README kinds %s, checker kinds %s" % (
        sorted(documented ^ set(tc.KINDS)), "differ"))
    print("ok" if not failed else "%d failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
