"""End-to-end cases of playing scenarios: the forms of the options, `list`,
how names are found, the scenario's own timeline and its end time, standard
input and output, and the output folder."""
import os
import subprocess

from kobae2e import SIM, ROOTS, Skipped, bad_input, check, private_root, run

MOON = "Shelter on the Moon"
ONE_SHELTER = ("BEGIN_ENVIRONMENT\n  System Sol\n  Body Moon\nEND_ENVIRONMENT\n"
               "BEGIN_SHIPS\nKOBA7:KOBA\n  STATUS Landed Moon\n  POS 10.0000000 0.0000000\nEND\nEND_SHIPS\n")


def options_in_the_usual_forms():
    # --until=1 is --until 1; -q is --quiet: nothing printed, the file written.
    r = run(["run", MOON, "--until=1", "-q", "--telemetry=t.csv"])
    check(r.stdout == b"" and r.stderr == "" and not r.played, "nothing printed:\n" + r.show())
    rows = r.telemetry("t.csv")
    # The steps at 0.05 and 1.00 s each begin a simulated second.
    check([x["time"] for x in rows if x["vessel"] == "KOBA1"] == ["0.05", "1.00"], "one row a second: %r" % rows)
    # Help after the command: the usage, exit 0, whatever else is given.
    p = subprocess.run([SIM, "run", MOON, "--until", "5", "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(p.returncode == 0 and p.stdout.startswith(b"usage: koba-sim run SCENARIO") and p.stderr == b"",
          "run SCENARIO --help prints the usage: %r" % p.stdout[:60])
    # A scenario on standard input, its vessel created as from a file.
    r = run(["run", "-", "--until", "0"], stdin=ONE_SHELTER.encode())
    check(r.kinds("create")[0] == (0.0, "KOBA7 KOBA"), "KOBA7 from standard input: %r" % r.kinds("create"))
    # A timeline on standard input: its hud event at 1 s prints the HUD.
    r = run(["run", MOON, "--until", "1", "--timeline", "-"], stdin=b"1 hud\n")
    check(len(r.hud_at(1.0)) == 3, "three texts of the inflating page at 1 s:\n" + r.show())
    # The saved scenario on standard output (with -q, the transcript is off).
    r = run(["run", MOON, "--until", "0", "--save", "-", "-q"], lint_it=None)
    check(b"KOBA1:KOBA\n" in r.stdout and r.stdout.rstrip().endswith(b"END_SHIPS"), "the scenario on stdout:\n%r" %
          r.stdout[:200])
    bad_input(["run", MOON, "--save", "-"], ["-q"])


def list_of_scenarios():
    work, root = private_root()
    os.makedirs(os.path.join(root, "Scenarios", "Mine"))
    with open(os.path.join(root, "Scenarios", "Mine", "Quiet.scn"), "w") as f:
        f.write("BEGIN_DESC\nMy own\nscenario.\nEND_DESC\n" + ONE_SHELTER)
    p = subprocess.run([SIM, "list", "--root", root], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check(p.returncode == 0 and p.stderr == b"", "list exits 0 quietly: %r" % p.stderr)
    lines = p.stdout.decode("utf-8").splitlines()
    names = [x.split("  ")[0] for x in lines]
    check(names == ["KOBA/Burn-up", "KOBA/Hard landing", "KOBA/No crew add-on", "KOBA/Outdated crew add-on",
                    "KOBA/Rescue on the Moon", "KOBA/Shelter on the Moon", "KOBA/Shelter to shelter",
                    "KOBA/The long wait", "Mine/Quiet"], "the bundled eight and the new one, sorted: %r" % names)
    # "KOBA/Outdated crew add-on" is the longest name (25): descriptions start at 27.
    check(lines[-1] == "Mine/Quiet" + " " * 17 + "My own scenario.", "one line, padded: %r" % lines[-1])
    check(lines[0].startswith("KOBA/Burn-up" + " " * 15 + "Burn-up. A KOBA shelter released"), lines[0])
    # Every name of the list plays as it is written.
    r = run(["run", "Mine/Quiet", "--until", "0"], work=work)
    check(r.kinds("create") == [(0.0, "KOBA7 KOBA")], "Mine/Quiet played: %r" % r.kinds("create"))


def names_and_the_scenarios_own_timeline():
    # The simulator's style of name; the timeline beside it is played up to
    # its end (25 s); stderr names both files.
    r = run(["run", "KOBA/" + MOON])
    work = r.work
    scn = os.path.join(work, "root", "Scenarios", "KOBA", MOON)
    check(r.played == ["koba-sim: playing %s.scn with %s.tml until 25.00 s" % (scn, scn)], "played: %r" % r.played)
    check(r.kinds("hud")[-1][0] == 21.0 and len(r.hud_at(1.0)) == 3, "its hud events (the last at 21 s):\n" + r.show())
    check(r.lines[-1][:2] == (25.0, "summary"), "the run ends at 25 s:\n" + r.show())
    # --no-timeline: no events, and the usual 60 s.
    r = run(["run", MOON, "--no-timeline"], work=work)
    check(not r.kinds("hud"), "no timeline played")
    check(r.played == ["koba-sim: playing %s.scn until 60.00 s" % scn], "played: %r" % r.played)
    # A timeline by name; --until over the timeline's end.
    r = run(["run", "Burn-up", "--timeline", MOON, "--until", "1"], work=work)
    check(len(r.hud_at(1.0)) == 3 and r.lines[-1][0] == 1.0, "the Moon's timeline in Burn-up, 1 s:\n" + r.show())
    # A file given as a path is not announced.
    r = run(["run", "./mine.scn", "--until", "0"], work=work, files={"mine.scn": ONE_SHELTER})
    check(r.played == [], "a path is the user's own: %r" % r.played)
    # Not found: every place it looked, in order.
    root = os.path.join(work, "root")
    r = run(["run", "Nowhere"], work=work, expect_status=2)
    check(r.stderr == "koba-sim: Nowhere: expected a scenario file; looked in %s/Scenarios, %s/Scenarios/KOBA and %s\n"
          % (root, root, work), "where it looked: %r" % r.stderr)
    bad_input(["run", MOON, "--timeline", "Nowhere"], ["Nowhere: expected a readable timeline file; looked in"])


def output_folder():
    work, root = private_root()
    files = {"t.tml": "0.5 save mid.scn\n"}
    before = set(os.listdir(work))
    # The default: out/ of the working folder (a checkout ignores it).
    r = run(["run", MOON, "--until", "1", "--timeline", "t.tml", "--save", "s.scn", "--telemetry", "t/x.csv",
             "--hud-dir", "hud"], work=work, files=files, out=False)
    made = sorted(os.path.relpath(os.path.join(d, f), work) for d, _, fs in os.walk(os.path.join(work, "out")) for f in fs)
    # One frame: the HUD at 1.00 s (inflation -0.2 + 20 x 0.003 = -0.14, shown
    # as 0 %) is the one of the first step, so it is not written again; the
    # names have one digit, that of --until 1.
    check(made == ["out/hud/hud-0.05.svg", "out/mid.scn", "out/s.scn", "out/t/x.csv"], "everything under out/: %r" % made)
    check(set(os.listdir(work)) - before == {"out", "t.tml"}, "nothing else in the working folder: %r" %
          os.listdir(work))
    check(r.kinds("saved") == [(0.5, "mid.scn"), (1.0, "s.scn")], "saved as the user named them: %r" % r.kinds("saved"))
    # --out DIR; an absolute path stays where it points.
    absolute = os.path.join(work, "abs", "a.scn")
    run(["run", MOON, "--until", "0", "--out", "o2", "--save", "s.scn", "--telemetry", absolute.replace("a.scn", "a.csv")],
        work=work, out=False)
    check(os.path.isfile(os.path.join(work, "o2", "s.scn")) and os.path.isfile(os.path.join(work, "abs", "a.csv")),
          "under o2/, and the absolute path as given")


CASES = {f.__name__: f for f in (options_in_the_usual_forms, list_of_scenarios, names_and_the_scenarios_own_timeline,
                                 output_folder)}


def installed_koba_sim_plays():
    # cmake --install of this build into a folder of its own: koba-sim finds
    # its library and the root beside it, and plays from anywhere.
    import shutil
    import tempfile
    build = os.path.dirname(os.path.dirname(SIM))
    prefix = tempfile.mkdtemp(prefix="koba-install-")
    try:
        p = subprocess.run(["cmake", "--install", build, "--prefix", prefix], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        check(p.returncode == 0, "cmake --install:\n" + p.stdout.decode())
        for rel in ("bin/koba-sim", "root/Modules/TarnKoba.dll", "root/Modules/Zemo.dll", "root/Modules/Plugin/Sonex.dll",
                    "root/Scenarios/KOBA/Burn-up.scn", "root/Scenarios/KOBA/Burn-up.tml", "README.txt"):
            check(os.path.exists(os.path.join(prefix, rel)), "installed: %s" % rel)
        env = dict(os.environ, LD_LIBRARY_PATH="")
        p = subprocess.run([os.path.join(prefix, "bin", "koba-sim"), "run", "Shelter on the Moon", "--until", "1",
                            "--out", prefix], cwd=prefix, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        check(p.returncode == 0 and b"] summary KOBA1 inflating, oxygen 100.00 %; aboard 0 (0 alive); left 0" in p.stdout,
              "the installed koba-sim plays:\n%s\n%s" % (p.stdout[-300:], p.stderr))
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


CASES["installed_koba_sim_plays"] = installed_koba_sim_plays


def hud_frames_as_png():
    # --hud-format png: the pictures as PNG (rsvg-convert), no SVG left;
    # both: each frame twice. Without rsvg-convert on the PATH: refused.
    import shutil
    if not shutil.which("rsvg-convert"):
        r = bad_input(["run", MOON, "--until", "1", "--hud-dir", "hud", "--hud-format", "png"], ["rsvg-convert"])
        raise Skipped("rsvg-convert is not installed; only the refusal was checked")
    r = run(["run", MOON, "--until", "5", "--hud-dir", "hud", "--hud-format", "png", "-q"])
    frames = sorted(os.listdir(os.path.join(r.work, "hud")))
    # As the SVGs of quiet_run_writes_only_files: 0 % until 3 s, 4 % at 4 s, 10 % at 5 s.
    check(frames == ["hud-0.05.png", "hud-4.00.png", "hud-5.00.png"], "PNG frames: %r" % frames)
    for f in frames:
        with open(os.path.join(r.work, "hud", f), "rb") as png:
            head = png.read(24)
        # The PNG signature, then the IHDR chunk: 1024 x 768.
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and int.from_bytes(head[16:20], "big") == 1024 and
              int.from_bytes(head[20:24], "big") == 768, "%s is a 1024x768 PNG: %r" % (f, head))
    r = run(["run", MOON, "--until", "1", "--hud-dir", "hud", "--hud-format", "both", "-q"], work=r.work)
    check(sorted(os.listdir(os.path.join(r.work, "hud"))) == ["hud-0.05.png", "hud-0.05.svg"],
          "both, and the earlier run's frames gone: %r" % os.listdir(os.path.join(r.work, "hud")))
    # Without the converter on the PATH the option is refused before the run.
    env_path = os.environ.get("PATH", "")
    try:
        os.environ["PATH"] = "/nonexistent"
        bad_input(["run", MOON, "--until", "1", "--hud-dir", "hud", "--hud-format", "png"], ["rsvg-convert"])
    finally:
        os.environ["PATH"] = env_path


CASES["hud_frames_as_png"] = hud_frames_as_png
