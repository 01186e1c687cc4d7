"""End-to-end cases: koba-sim on scenarios, with expectations worked out by
hand from the shelter's behaviour (the derivation is beside each check).

Facts used throughout (default step 0.05 s, HUD 1024 x 768):
- line height L = 768 / 60 = 12 (integer); centred texts at x = 1024 / 2 = 512;
  "AIRLOCK CAMERA" at y 10, the crew count at 10 + L = 22, the inflation text
  at (5, 14L = 168), the ingress text at (5, 13L = 156);
- a new shelter starts at inflateLevel -0.2 and gains 0.06 per simulated
  second: 0.003 a step, so it passes 1 after 400 steps (20.00 s) and the HUD
  percentage is 100 x level rounded, negative levels shown as 0;
- the covers leave on the first step (-0.2 is below -0.1) under the first free
  name KOBA01, KOBA02, ...
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kobae2e import Failure, Skipped, bad_input, bundled, check, main, run, write  # noqa: E402

MOON = "Shelter on the Moon"
BANNER = " " * 27 + "DESTROYED !!!!" + " " * 32


def scenario(ships, body="Moon", focus=None):
    """A scenario text: ships = [(name, class, [lines])]."""
    out = "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body %s\nEND_ENVIRONMENT\n\n" % body
    if focus:
        out += "BEGIN_FOCUS\n  Ship %s\nEND_FOCUS\n\n" % focus
    out += "BEGIN_SHIPS\n"
    for name, cls, lines in ships:
        out += "%s:%s\n" % (name, cls) + "".join("  %s\n" % l for l in lines) + "END\n"
    return out + "END_SHIPS\n"


def landed(lng=-23.42, lat=0.67):
    return ["STATUS Landed Moon", "POS %.7f %.7f" % (lng, lat), "HEADING 45.00"]


def flying(alt, lng=-23.42, lat=0.67, body="Moon"):
    return ["STATUS Orbiting %s" % body, "POS %.7f %.7f" % (lng, lat), "ALT %.3f" % alt]


def rows(result, vessel):
    return [r for r in result.telemetry() if r["vessel"] == vessel]


def row_at(result, vessel, second):
    for r in rows(result, vessel):
        if int(float(r["time"]) + 1e-6) == second:
            return r
    raise Failure("no telemetry row of %s at %d s" % (vessel, second))


# ---- the command line and bad input -----------------------------------------

def help_and_version():
    import subprocess
    from kobae2e import SIM
    for flag, want in (("--help", "usage: koba-sim run SCENARIO"), ("--version", "koba-sim ")):
        p = subprocess.run([SIM, flag], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(p.returncode == 0, "%s exits 0" % flag)
        check(p.stdout.decode().startswith(want), "%s prints %r: %r" % (flag, want, p.stdout[:80]))
        check(p.stderr == b"", "%s writes nothing on stderr" % flag)


def bad_missing_scenario():
    bad_input(["run", "No such scenario"], ["No such scenario", "expected a scenario file"])
    bad_input(["run", "nowhere/x.scn"], ["nowhere/x.scn"])


def bad_unknown_class():
    files = {"u.scn": scenario([("KOBA1", "KOBA", landed()), ("X1", "NoSuchClass", landed(10, 0))])}
    # Lines of the file: 1-5 environment, 6 blank, 7 BEGIN_SHIPS, 8 KOBA1:KOBA,
    # 9-11 its lines, 12 END, 13 X1:NoSuchClass.
    r = bad_input(["run", "./u.scn", "--hud-dir", "pics", "--save", "out/s.scn", "--telemetry", "t/t.csv"],
                  ["u.scn:13:", "NoSuchClass"], files=files)
    # Nothing else written: not even the folders of the outputs asked for.
    for d in ("pics", "out", "t"):
        check(not os.path.exists(os.path.join(r.work, d)), "%s/ not made for a refused run" % d)


def bad_ship_without_end():
    text = scenario([("KOBA1", "KOBA", landed())]).replace("END\nEND_SHIPS", "END_SHIPS")
    bad_input(["run", "./e.scn"], ["e.scn:", "expected END"], files={"e.scn": text})


def bad_option_values():
    for args, mention in ((["--dt", "abc"], "--dt"), (["--dt", "0"], "--dt"), (["--until", "-1"], "--until"),
                          (["--seed", "x1"], "--seed"), (["--hud-size", "5x5"], "--hud-size"),
                          (["--until", "1e999"], "--until"), (["--bogus"], "--bogus")):
        bad_input(["run", MOON] + args, [mention])


def bad_timeline_lines():
    cases = (
        ("5 focus KOBA1\n7 jump KOBA1\n", "t.tml:2: expected", "jump"),
        ("x hud\n", "t.tml:1: expected", "a time"),
        ("# comment\n\n3 key KOBA1 Q\n", "t.tml:3: expected", "'Q'"),
        ("1 walker Bob 35 70 to KOBA1\n", "t.tml:1: expected", "walker NAME AGE PULSE WEIGHT to VESSEL"),
        ("1 atmosphere KOBA1 10 fast\n", "t.tml:1: expected", "'fast'"),
        ("1 timeaccel 0\n", "t.tml:1: expected", "above 0"),
    )
    for text, where, what in cases:
        bad_input(["run", MOON, "--timeline", "t.tml"], [where, what], files={"t.tml": text})
    bad_input(["run", MOON, "--timeline", "missing.tml"], ["missing.tml", "expected a readable timeline"])
    # A class the root does not have is known before the run starts.
    bad_input(["run", MOON, "--timeline", "c.tml"], ["c.tml:1: expected a vessel class", "Nope"],
              files={"c.tml": "1 create R1 Nope near KOBA1 10 0 0\n"})


def bad_walker_without_crew_addon():
    bad_input(["run", MOON, "--timeline", "w.tml"], ["w.tml:2: expected the crew add-on", "walker"],
              variant="nocrew", files={"w.tml": "1 hud\n2 walker Bob 35 70 80 to KOBA1\n"})


def runtime_event_on_missing_vessel():
    # Vessels come and go during a run (covers, walkers), so a name can only be
    # checked when its event is due: the run stops there with exit 1 and one
    # line on stderr; what happened before stays on stdout.
    r = run(["run", MOON, "--timeline", "m.tml", "--until", "10"], files={"m.tml": "1 hud\n2 focus KOBA9\n3 hud\n"},
            expect_status=1)
    err = r.stderr.splitlines()
    check(len(err) == 1 and "m.tml:2: no vessel named 'KOBA9'" in err[0], "one line naming the event:\n" + r.show())
    check(len(r.hud_at(1.0)) == 3, "the hud at 1 s was printed before the failure")
    check(not any(t > 2.0 + 1e-6 for (t, k, x) in r.lines), "nothing after the failed event:\n" + r.show())


# ---- the Moon shelter: covers, inflation, lights ------------------------------

def moon_covers():
    # Both covers are created on the first step, under the same first free name.
    r = run(["run", MOON, "--until", "3"])
    creates = r.at(0.05, "create")
    check(("create", "KOBA01 TARN\\Bin\\KOBA_CargoLeft") in creates and
          ("create", "KOBA01 TARN\\Bin\\KOBA_CargoRight") in creates,
          "two covers named KOBA01 at 0.05 s, got %r" % creates)
    check(len(r.kinds("create")) == 3, "the shelter and its two covers, no more: %r" % r.kinds("create"))
    # With KOBA01 to KOBA05 taken the first free name is KOBA06; a second
    # shelter, stepped after the first, finds KOBA06 taken too: KOBA07.
    cover = "TARN\\Bin\\KOBA_CargoLeft"
    ships = [("KOBA%02d" % n, cover, landed(-23.0 + 0.01 * n)) for n in range(1, 6)]
    ships += [("S1", "KOBA", landed(-23.42)), ("S2", "KOBA", landed(-23.40))]
    r = run(["run", "./c.scn", "--until", "1"], files={"c.scn": scenario(ships)})
    covers = [x for (k, x) in r.at(0.05, "create")]
    check(covers == ["KOBA06 TARN\\Bin\\KOBA_CargoLeft", "KOBA06 TARN\\Bin\\KOBA_CargoRight",
                     "KOBA07 TARN\\Bin\\KOBA_CargoLeft", "KOBA07 TARN\\Bin\\KOBA_CargoRight"],
          "covers of two shelters: %r" % covers)


def moon_deploy():
    tml = "1 hud\n10 hud\n19.9 hud\n20.2 hud\n"
    r = run(["run", MOON, "--timeline", "d.tml", "--until", "25", "--telemetry", "telemetry.csv"],
            files={"d.tml": tml})
    # The crew add-on of this root is current: no notice on the debug line.
    check(r.kinds("debug") == [], "no debug line with a current crew add-on: %r" % r.kinds("debug"))
    # Inflation on the HUD. At 1 s the level is -0.2 + 0.06 = -0.14 (shown 0 %);
    # 10 s: -0.2 + 0.6 = 0.4 -> 40 %; 19.9 s: 0.994 -> 99 %; 20.2 s: 1.012, inflated.
    green = "#008000"
    for t, pct in ((1.0, 0), (10.0, 40), (19.9, 99)):
        check(r.hud_at(t) == [(512, 10, "center", green, "", "AIRLOCK CAMERA"),
                              (512, 22, "center", green, "", "0 crews aboard"),
                              (5, 168, "left", green, "", "KOBA INFLATING PLEASE WAIT %d%%" % pct)],
              "HUD at %.1f s: %r" % (t, r.hud_at(t)))
    check(r.hud_at(20.2) == [(512, 10, "center", green, "", "AIRLOCK CAMERA"),
                             (512, 22, "center", green, "", "0 crews aboard"),
                             (5, 156, "left", green, "", "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)")],
          "ingress page once inflated: %r" % r.hud_at(20.2))
    # Lights: all four dark while folded; once past 1, beacons 1 to 3 green on
    # and the red 4 off. Inflation keeps growing: at 21 s -0.2 + 1.26 = 1.06.
    before, after = row_at(r, "KOBA1", 19), row_at(r, "KOBA1", 21)
    check(before["lights"] == "....", "lights at 19 s: %r" % before)
    check(after["lights"] == "GGG.", "lights at 21 s: %r" % after)
    # The HUD's percentage: 94 at 19 s (-0.2 + 1.14), 100 once up; no heating
    # warning on the HUD drawn (KOBA1 has the focus); the two covers share the
    # name KOBA01 and have ids of their own.
    check(before["inflation_percent"] == "94" and after["inflation_percent"] == "100" and after["state"] == "intact" and
          after["oxygen_percent"] == "100.00" and after["heating_c"] == "0.00", "shelter at 19 and 21 s: %r %r" % (before, after))
    covers = [x for x in r.telemetry() if x["vessel"] == "KOBA01" and x["time"] == after["time"]]
    check(len(covers) == 2 and covers[0]["id"] != covers[1]["id"] and covers[0]["heating_c"] == "", "the covers: %r" % covers)
    check(all(x["state"] == "intact" for x in rows(r, "KOBA1")), "the shelter stays intact")


def until_zero_saves_at_once():
    # No step: every line is stamped 0.00, the covers stay aboard, and the save
    # holds the shelter's start values: O2_TANK 100.00, then one SAVEVAR00 line
    # with inflateLevel -0.20 (index 0), cryoActive 0 (1), destroyed 0 (2).
    r = run(["run", MOON, "--until", "0", "--save", "out/zero.scn"])
    check(all(t == 0.0 for (t, k, x) in r.lines), "only time 0.00 lines:\n" + r.show())
    check(r.kinds("create") == [(0.0, "KOBA1 KOBA")], "no cover without a step: %r" % r.kinds("create"))
    check(r.kinds("saved") == [(0.0, "out/zero.scn")], "saved under the name given: %r" % r.kinds("saved"))
    with open(os.path.join(r.work, "out", "zero.scn"), encoding="latin-1") as f:
        text = f.read()
    check("KOBA1:KOBA" in text, "the shelter's block:\n" + text)
    block = text.split("KOBA1:KOBA", 1)[1].split("\nEND", 1)[0]
    check(re.search(r"^\s*O2_TANK 100\.00$", block, re.M), "O2_TANK line:\n" + block)
    check(re.search(r"^\s*SAVEVAR00 0\xa7-0\.20,1\xa70,2\xa70,$", block, re.M), "SAVEVAR00 line:\n" + block)


def user_paths_are_resolved_where_the_user_is():
    # The simulator works in its root; the user's relative input paths still
    # mean the folder koba-sim was started in, and relative outputs go under
    # --out, here that same folder (playing.py's output_folder has the default).
    r = run(["run", "./mine/s.scn", "--until", "1", "--save", "out/s2.scn", "--telemetry", "t/x.csv",
             "--timeline", "mine/t.tml"],
            files={"mine/s.scn": scenario([("KOBA7", "KOBA", landed())]), "mine/t.tml": "0.5 save mid.scn\n"})
    for rel in ("out/s2.scn", "t/x.csv", "mid.scn"):
        check(os.path.isfile(os.path.join(r.work, rel)), "%s written in the user's folder" % rel)


def quiet_run_writes_only_files():
    # Frames of an earlier run (an older version's name among them) are
    # removed first; other files stay.
    old = {"hud/hud-000017.svg": '<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n',
           "hud/hud-9.00.png": "\x89PNG\r\n\x1a\n old", "hud/notes.txt": "mine"}
    r = run(["run", MOON, "--until", "5", "--quiet", "--telemetry", "telemetry.csv", "--hud-dir", "hud"], files=old)
    check(r.stdout == b"" and r.stderr == "", "nothing printed:\n" + r.show())
    # At most one frame a simulated second (the steps at 0.05, 1, ... 5 s begin
    # one), and only when the HUD changed: it reads 0 % up to 3 s, 4 % at 4 s
    # (-0.2 + 80 x 0.003 = 0.04) and 10 % at 5 s.
    check(sorted(os.listdir(os.path.join(r.work, "hud"))) == ["hud-0.05.svg", "hud-4.00.svg", "hud-5.00.svg", "notes.txt"],
          "frames: %r" % os.listdir(os.path.join(r.work, "hud")))
    check(len(rows(r, "KOBA1")) == 6, "a telemetry row a second")


def same_input_same_transcript():
    # The rescue has every kind of event: walkers, the dialog, keys, docking,
    # transfers. Two runs with the same input print the same bytes and save
    # the same file.
    args = ["run", "Rescue on the Moon", "--until", "90", "--seed", "7"] + bundled("Rescue on the Moon")
    a, b = run(args), run(args)
    check(a.stdout == b.stdout, "two runs print the same transcript")
    # Asking for pictures and telemetry reads the world; it must not change it.
    c = run(args + ["--hud-dir", "hud", "--telemetry", "telemetry.csv"])
    check(a.stdout == c.stdout, "the same transcript with pictures and telemetry")
    with open(os.path.join(a.work, "Rescue-end.scn"), "rb") as fa, open(os.path.join(b.work, "Rescue-end.scn"), "rb") as fb:
        check(fa.read() == fb.read(), "and save the same scenario")


# ---- hazards -------------------------------------------------------------------

def landing_hard_and_gentle():
    # Free fall from rest on the Moon, g = GM / R^2 = 4.9048695e12 / 1737400^2
    # = 1.625 m/s^2. The touchdown points are 0.326 m below the centre, so from
    # a centre height h the fall is h - 0.326 and the impact speed
    # sqrt(2 g (h - 0.326)): h 1 -> 1.48, h 4 -> 3.46, h 7 -> 4.66, h 20 -> 7.98 m/s.
    # Above 4 m/s (the vertical speed of the step before contact) it crashes.
    # The longest fall (19.67 m) takes sqrt(2 x 19.67 / 1.625) = 4.9 s.
    cases = ((1.0, False), (4.0, False), (7.0, True), (20.0, True))
    ships = [("KOBA%d" % (i + 1), "KOBA", flying(h, lng=-23.42 + 0.5 * i)) for i, (h, _) in enumerate(cases)]
    # The HUD is drawn once a step, for the focus vessel: one vessel a step.
    tml = "".join("%.1f focus KOBA%d\n%.1f hud\n" % (8 + 0.1 * i, i + 1, 8 + 0.1 * i) for i in range(len(cases)))
    r = run(["run", "./land.scn", "--timeline", "l.tml", "--until", "10", "--telemetry", "telemetry.csv"],
            files={"land.scn": scenario(ships, focus="KOBA1"), "l.tml": tml})
    for i, (h, crash) in enumerate(cases):
        name = "KOBA%d" % (i + 1)
        last = row_at(r, name, 10)
        check(last["state"] == ("destroyed" if crash else "intact"), "%s dropped from %g m: %r" % (name, h, last))
        check(float(last["altitude_m"]) < 1.0, "%s is down at 10 s: %r" % (name, last))
        t = 8 + 0.1 * i
        mine = [x for (k, x) in r.at(t, "hud")]
        check(mine and all(x.startswith(name + " ") for x in mine), "the HUD at %.1f s is %s's: %r" % (t, name, mine))
        if crash:
            # The wreck's HUD is the banner, black on banner red, centred at
            # (512, 384), and the crash's message two lines (2 x 12 px) below.
            check(mine == ['%s 512 384 center #000000 opaque #C80000 "%s"' % (name, BANNER),
                           '%s 5 408 left #008000 "Oooh no ! Crash - All crew aboard killed"' % name],
                  "banner of %s: %r" % (name, mine))
        else:
            # Still unfolding: -0.2 + 0.06 x 8.1 = 0.286 -> 29 % (8.0 s: 28 %).
            pct = round(100 * (-0.2 + 0.06 * t))
            check(mine[-1] == '%s 5 168 left #008000 "KOBA INFLATING PLEASE WAIT %d%%"' % (name, pct),
                  "%s still inflating: %r" % (name, mine))
    # The crash switches the air conditioning off through sound option 13.
    offs = [x for (t, x) in r.kinds("sound") if re.fullmatch(r"SoundOption3 \d+ 13 0", x)]
    check(len(offs) == 2, "two crashes, two sound option 13 off: %r" % offs)


def heating_from_pressure_and_airspeed():
    # T = v^3 x 1.5 x p x 0.5 / 2950000128; at v = 7000 m/s that is
    # 2.5725e11 / 2950000128 = 87.2034 per pascal. Shown above 10 (red, second
    # line of the HUD at y 10 + 2L = 34, with the degree sign 0xB0); above 856
    # the shelter burns. p 0.01 is not above the 0.01 threshold: no heating.
    cases = ((0.01, None), (0.1, None), (0.2, "17.44"), (1.0, "87.20"), (9.8, "854.59"), (9.9, "burn"),
             (10.0, "burn"))
    ships = [("KOBA%d" % (i + 1), "KOBA", landed(-23.42 + 0.5 * i)) for i in range(len(cases))]
    tml = ""
    for i, (p, _) in enumerate(cases):
        tml += "5 atmosphere KOBA%d %g 7000\n" % (i + 1, p)
    # One HUD a step: 5.0, 5.1, ... (the override stays until switched off).
    for i in range(len(cases)):
        tml += "%.1f focus KOBA%d\n%.1f hud\n" % (5 + 0.1 * i, i + 1, 5 + 0.1 * i)
    tml += "6 atmosphere KOBA4 off\n7 focus KOBA4\n7 hud\n"
    r = run(["run", "./heat.scn", "--timeline", "h.tml", "--until", "8", "--telemetry", "telemetry.csv"],
            files={"heat.scn": scenario(ships, focus="KOBA1"), "h.tml": tml})
    for i, (p, want) in enumerate(cases):
        name = "KOBA%d" % (i + 1)
        mine = [x for (k, x) in r.at(5 + 0.1 * i, "hud")]
        check(mine and all(x.startswith(name + " ") for x in mine), "%s's HUD: %r" % (name, mine))
        warn = [x for x in mine if "Reentry temperature warning" in x]
        state = row_at(r, name, 7)["state"]
        if want is None:
            check(warn == [] and state == "intact", "%s at %g Pa: no warning: %r" % (name, p, mine))
        elif want == "burn":
            check(state == "destroyed", "%s at %g Pa burns: %r" % (name, p, state))
            check(len(mine) == 2 and "DESTROYED !!!!" in mine[0] and mine[1].endswith('"Destroyed by temperature"'),
                  "%s shows the banner and why: %r" % (name, mine))
        else:
            expect = '%s 512 34 center #FF0000 "Reentry temperature warning: %sC\xb0"' % (name, want)
            check(warn == [expect], "%s at %g Pa: %r" % (name, p, warn))
            check(state == "intact", "%s survives %g Pa" % (name, p))
    # Without the override the Moon has no air: the warning is gone.
    later = [x for (k, x) in r.at(7.0, "hud") if "Reentry" in x]
    check(later == [], "no warning once the override is off: %r" % later)


# ---- the crew add-on's installation --------------------------------------------

def crew_addon_missing():
    # Without the add-on the crew system never becomes ready, and every step
    # writes the same error on the debug line: printed once, when it first
    # changes, at the first step.
    r = run(["run", "No crew add-on", "--until", "30"] + bundled("No crew add-on"), variant="nocrew")
    # The shelter itself unfolds as usual: at 22 s the level is 1.12.
    check(r.hud_at(22.0)[-1][5] == "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)", "ingress page at 22 s")
    check(r.kinds("debug") == [(0.05, '"KOBA ERROR ZEMO 2.0 not properly initialised in your code."')],
          "debug lines: %r" % r.kinds("debug"))


def crew_addon_outdated():
    # Version 1.5 is below 2.0: the notice runs until system time 20 (set-up at
    # 0 + 20 s; system time advances 0.05 a step at time acceleration 1).
    # remaining = 20 - t. While above 5: the download text when t mod 15 < 10
    # (t below 10), the short text for t from 10 to 15; from 15 on it blinks:
    # shown while t mod 1 < 0.75, emptied for the last quarter of each second;
    # once past 20 it is emptied for good.
    r = run(["run", "Outdated crew add-on", "--until", "30"] + bundled("Outdated crew add-on"), variant="outdated")
    d = r.kinds("debug")
    check(d, "the notice is shown")
    long_text = re.compile(r'^"KOBA require \\"Zemo\\" ver 2\.0 or higher\. Download at \S+ \((\d+)\)"$')
    short_text = re.compile(r'^"Your version of ZEMO is outdated \((-?\d+)\)"$')
    check(d[0][0] == 0.05 and long_text.match(d[0][1]) and long_text.match(d[0][1]).group(1) == "20",
          "first notice at 0.05 s with 19.95 rounded to 20: %r" % (d[0],))
    for t, text in d:
        if t < 9.99:
            check(long_text.match(text), "download text before 10 s: %r at %.2f" % (text, t))
        elif t < 14.99:
            check(short_text.match(text), "short text from 10 to 15 s: %r at %.2f" % (text, t))
    # Counting down: the numbers never go up.
    numbers = [int((long_text.match(x) or short_text.match(x)).group(1)) for (t, x) in d if x != '""']
    check(numbers == sorted(numbers, reverse=True), "the count goes down: %r" % numbers)
    # Off at 15.75, 16.75, 17.75 and 18.75 and back on at the next whole
    # second; off again at 19.75, which is for good: whether the line flashes
    # "(0)" at 20.00 depends on the last bit of the summed system time, so the
    # last change may be at 19.75 or at 20.00 / 20.05.
    empties = [t for (t, x) in d if x == '""']
    blink = [t for t in empties if t < 19.5]
    check(len(blink) == 4 and all(abs(t - round(t) + 0.25) < 0.06 for t in blink) and blink[0] > 15.5,
          "four blinks off at 15.75 ... 18.75: %r" % blink)
    check(d[-1][1] == '""' and 19.7 <= d[-1][0] <= 20.1, "emptied for good at 20 s: %r" % (d[-1],))
    check(not [x for (t, x) in d if 19.0 < t < 19.7 and x == '""'], "shown from 19.00 to 19.75: %r" % d[-4:])


CASES = {f.__name__: f for f in (
    help_and_version, bad_missing_scenario, bad_unknown_class, bad_ship_without_end, bad_option_values,
    bad_timeline_lines, bad_walker_without_crew_addon, runtime_event_on_missing_vessel, moon_covers, moon_deploy,
    until_zero_saves_at_once, user_paths_are_resolved_where_the_user_is, quiet_run_writes_only_files,
    same_input_same_transcript, landing_hard_and_gentle, heating_from_pressure_and_airspeed,
    crew_addon_missing, crew_addon_outdated)}


# ---- the bundled scenarios -----------------------------------------------------

STATUS_LINES = [  # the crew instructions of the status page while awake, x 5
    "Attention crew:,",
    "The transponder has been activated and rescue ships are on the way.",
    "Everything looks good, so stay calm.",
    "If all members to be rescued are aboard consider launching the cryogenic program",
    "the sooner as possible. The more you wait the less reserve you'll have.",
]


def status_page(r, t, aboard, oxygen, remaining, message=None, cryo=False, red=False):
    """Checks the status page printed at t. Without a heating line the status
    part starts at y = 10 + 2L + 10L = 154: oxygen at 154, remaining time at
    166, then y = 178 + 2L = 202 for the instructions (or the yellow cryogenic
    line) and the message one line below their end: 202 + 9L + L = 322 awake,
    202 + L + L = 226 asleep."""
    green, o2c = "#008000", ("#FF0000" if red else "#008000")
    want = [(512, 10, "center", green, "", "AIRLOCK CAMERA"),
            (512, 22, "center", green, "", "%d crews aboard" % aboard),
            (5, 154, "left", o2c, "", "Oxygen tank level: %s%%" % oxygen),
            (5, 166, "left", o2c, "", remaining)]
    if cryo:
        want.append((5, 202, "left", "#E4C800", "", "CRYOGENIC IN FUNCTION!"))
        msg_y = 226
    else:
        want += [(5, 202 + 12 * i, "left", green, "", text) for i, text in enumerate(STATUS_LINES)]
        want.append((5, 274, "left", "#E4C800", "", "PRESS KEY '5' TO LAUNCH CRYOGENIC PROGRAM!"))
        want.append((5, 298, "left", green, "", "(help: E=EVA, 1/2=select S=info M=Add crew)"))
        msg_y = 322
    if message is not None:
        want.append((5, msg_y, "left", green, "", message))
    got = r.hud_at(t)
    check(got == want, "status page at %.2f s:\n got  %r\n want %r" % (t, got, want))


def rescue_on_the_moon():
    r = run(["run", "Rescue on the Moon", "--until", "90", "--telemetry", "telemetry.csv"] +
            bundled("Rescue on the Moon"))
    # 10 s: -0.2 + 0.6 = 0.4 -> 40 %.
    check(r.hud_at(10.0)[-1][5] == "KOBA INFLATING PLEASE WAIT 40%", "inflating at 10 s")
    # The three walkers appear when asked and are taken in at the airlock
    # (their vessels deleted) before the dialog starts at 40 s.
    for name, t in (("Bob", 21.0), ("Carla", 24.0), ("Dan", 27.0)):
        check(r.at(t, "create") == [("create", "ZEmo_%s ZEmo" % name)], "walker %s at %g s" % (name, t))
        gone = [x for x in r.kinds("delete") if x[1] == "ZEmo_" + name]
        check(len(gone) == 1 and t < gone[0][0] < 40.0, "%s walked in: %r" % (name, gone))
    check(row_at(r, "KOBA1", 39)["aboard"] == "3", "three aboard at 39 s")
    # The dialog: M at 40 opens the name box in the same step; each accepted
    # answer opens the next box.
    dialog = [(t, k, x) for (t, k, x) in r.lines if k in ("inputbox", "input")]
    check(dialog == [
        (40.0, "inputbox", 'KOBA1 "Enter new crew\'s name (or escape)"'),
        (40.5, "input", 'KOBA1 "Ann Lee" accepted'),
        (40.5, "inputbox", 'KOBA1 "Enter crew\'s age"'),
        (41.0, "input", 'KOBA1 "42" accepted'),
        (41.0, "inputbox", 'KOBA1 "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)"'),
        (41.5, "input", 'KOBA1 "Capt" accepted')], "the dialog: %r" % dialog)
    # Four awake: 4 x 0.0004 / 6 = 2.6667e-4 % a second; about 0.002 % used so
    # far (Bob for ~14 s, Carla ~11, Dan ~8): 99.998 / 2.6667e-4 = 374990 s,
    # 4.3 days.
    status_page(r, 42.0, 4, "100.00", "4 days O2 remaining (4 crews aboard)", 'Crew "Ann Lee" aged 42 added to KOBA')
    status_page(r, 43.1, 4, "100.00", "4 days O2 remaining (4 crews aboard)",
                "4 souls aboard ship KOBA1, 0 seats available")
    # Roster by arrival: Bob, Carla, Dan, Ann. Key 1 moves the selection from
    # slot 0 to 1; walkers carry no function code.
    status_page(r, 44.1, 4, "100.00", "4 days O2 remaining (4 crews aboard)",
                'Slot 1   "Carla" aged 29 Selected for EVA or Transfer, please press "E" to EVA')
    # Asleep: 4 x 0.00001285 / 6 = 8.5667e-6 % a second; 99.99 / 8.5667e-6 =
    # 11672000 s: 4 months (of 30 days), 135 days in all, 135 - 120 = 15 days.
    status_page(r, 45.1, 4, "100.00", "4 month 15 days O2 remaining (4 crews aboard)",
                "Cryogenic in function,Have a nice sleep", cryo=True)
    status_page(r, 47.1, 4, "100.00", "4 month 15 days O2 remaining (4 crews aboard)",
                "Error, cryogenic in function, you are supposed to sleep", cryo=True)
    asleep = row_at(r, "KOBA1", 50)
    check(asleep["lights"] == "RR.R" and asleep["cryogenic"] == "1", "asleep: red strobes, red light: %r" % asleep)
    # The rescue ship docks: the crew wake, the lights turn green again.
    check(r.kinds("dock") == [(55.0, "Rescue1 KOBA1")], "docked at 55 s: %r" % r.kinds("dock"))
    awake = row_at(r, "KOBA1", 57)
    check(awake["lights"] == "GGG." and awake["cryogenic"] == "0", "awake after docking: %r" % awake)
    hud56 = [x[5] for x in r.hud_at(56.0)]
    check("CRYOGENIC IN FUNCTION!" not in hud56 and STATUS_LINES[0] in hud56, "awake page at 56 s: %r" % hud56)
    # Transfers. The first E sends the selected slot 1, Carla, and the last
    # member (Ann) moves into her slot: [Bob, Ann, Dan], selection back to 0.
    # Then Bob ([Dan, Ann]), Dan ([Ann]) and Ann. Oxygen used by 61 s: about
    # 70 awake person-seconds x 6.6667e-5 = 0.005 %: still 100.00 %.
    status_page(r, 61.0, 3, "100.00", "5 days O2 remaining (3 crews aboard)",
                "Transfer to docked ship Ok - Carla transfered")
    check(r.hud_at(76.0)[-1][5] == "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)", "empty at 76 s")
    check(row_at(r, "KOBA1", 80)["aboard"] == "0", "nobody left at 80 s")
    with open(os.path.join(r.work, "Rescue-end.scn"), encoding="latin-1") as f:
        saved = f.read()
    ship = saved.split("Rescue1:RescueShip", 1)[1].split("\nEND", 1)[0]
    crew = re.findall(r"^\s*CREW (.*)$", ship, re.M)
    check(crew == ["Carla-29-72-62", "Bob-35-70-80", "Dan-51-66-85", "Capt-Ann Lee-42-70-70"],
          "the rescue ship's crew in transfer order: %r" % crew)
    shelter = saved.split("KOBA1:KOBA", 1)[1].split("\nEND", 1)[0]
    check("ZEMOCREW" not in shelter, "nobody left in the shelter's block:\n" + shelter)


def burn_up():
    r = run(["run", "Burn-up", "--until", "400", "--telemetry", "telemetry.csv", "--hud-dir", "hud"] + bundled("Burn-up"))
    rows_ = rows(r, "KOBA1")

    def heat(row):  # what the shelter computes from the pressure and airspeed it reads
        p, v = float(row["pressure_pa"]), float(row["airspeed_mps"])
        return v * v * v * 1.5 * (p * 0.5) / 2950000128.0 if p > 0.01 else 0.0

    check(rows_[0]["state"] == "intact" and rows_[-1]["state"] == "destroyed", "starts intact, ends burnt")
    hot_intact = [x for x in rows_ if x["state"] == "intact" and 10 < heat(x)]
    check(hot_intact, "heating shown before the end")
    check(all(heat(x) <= 856 * 1.001 for x in rows_ if x["state"] == "intact"), "nothing above 856 survives")
    first_dead = next(x for x in rows_ if x["state"] == "destroyed")
    check(first_dead["lights"] == "...." and first_dead["alive"] == "0" and first_dead["aboard"] == "2",
          "the wreck: lights out, both aboard dead: %r" % first_dead)
    # At 200 s and 300 s the warning line, in red under the crew count.
    for t in (200.0, 300.0):
        warn = [x for x in r.hud_at(t) if x[5].startswith("Reentry temperature warning: ")]
        check(len(warn) == 1 and warn[0][:4] == (512, 34, "center", "#FF0000") and warn[0][5].endswith("C\xb0"),
              "warning at %g s: %r" % (t, r.hud_at(t)[:3]))
        row = row_at(r, "KOBA1", int(t))
        shown = float(warn[0][5][len("Reentry temperature warning: "):-2])
        check(abs(shown - heat(row)) <= 0.02 * heat(row), "%g s: shown %.2f, from the telemetry %.2f" % (t, shown, heat(row)))
    check(r.hud_at(360.0) == [(512, 384, "center", "#000000", "#C80000", BANNER)], "banner at 360 s")
    frames = sorted(os.listdir(os.path.join(r.work, "hud")))
    warned = [f for f in frames if "Reentry temperature warning" in open(os.path.join(r.work, "hud", f), encoding="utf-8").read()]
    check(warned, "some HUD picture shows the warning")
    with open(os.path.join(r.work, "hud", warned[0]), encoding="utf-8") as f:
        svg = f.read()
    check("\u00b0" in svg and 'fill="#FF0000"' in svg, "the picture has the red warning with a real degree sign")


def hard_landing():
    r = run(["run", "Hard landing", "--until", "26", "--telemetry", "telemetry.csv"] + bundled("Hard landing"))
    # 2 s: both still falling, -0.2 + 0.12 = -0.08 shown as 0 %.
    check(r.hud_at(2.0)[-1][5] == "KOBA INFLATING PLEASE WAIT 0%", "KOBA1 at 2 s")
    check(r.hud_at(8.0)[0] == (512, 384, "center", "#000000", "#C80000", BANNER) and
          [x[5] for x in r.hud_at(8.0)[1:]] in ([], ["Oooh no ! Crash - All crew aboard killed"]), "KOBA1 crashed by 8 s")
    # KOBA2: 9 s -> 0.34, 34 %; 25 s -> 1.3, inflated and empty.
    check(r.hud_at(9.0)[-1][5] == "KOBA INFLATING PLEASE WAIT 34%", "KOBA2 at 9 s: %r" % r.hud_at(9.0))
    check(r.hud_at(25.0)[-1][5] == "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)", "KOBA2 up at 25 s")
    check(row_at(r, "KOBA1", 26)["state"] == "destroyed" and row_at(r, "KOBA2", 26)["state"] == "intact",
          "one wreck, one shelter")
    check(row_at(r, "KOBA2", 26)["lights"] == "GGG.", "KOBA2 lit")


def the_long_wait():
    # Times above 9999999.99 s are wider than "[%10.2f]" pads, which the
    # grammar checker does not take: this transcript is not linted.
    r = run(["run", "The long wait", "--until", "11700000", "--telemetry", "telemetry.csv"] + bundled("The long wait"),
            lint_it=False)
    # 0 s: time acceleration 100000; the first step (0.05 s) was already made.
    # Warning step at 10510000.05 (see the timeline): back to real time there,
    # up again one 0.05 s step later.
    accel = r.kinds("timeaccel")
    check([a for (t, a) in accel] == ["100000", "1", "100000"], "time accelerations: %r" % accel)
    check(abs(accel[1][0] - 10510000.05) < 0.006 and abs(accel[2][0] - 10510000.10) < 0.006,
          "warning at 10510000.05 s: %r" % accel)
    # Oxygen there: 100 - 8.5667e-6 x 10510000.05 = 9.9639 -> 9.96 %, and
    # 9.9639 / 8.5667e-6 = 1163100 s = 13.5 days left; the warning is the message.
    status_page(r, 10510000.05, 4, "9.96", "13 days O2 remaining (4 crews aboard)",
                "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%", cryo=True)
    # Empty at 11675000.1 s (135.1 days): all four die; consumption stops.
    before = [x for x in rows(r, "KOBA1") if float(x["time"]) < 11674999]
    after = [x for x in rows(r, "KOBA1") if float(x["time"]) > 11675000]
    check(before[-1]["alive"] == "4" and float(before[-1]["oxygen_percent"]) > 0, "alive until then: %r" % before[-1])
    check(after and all(x["alive"] == "0" and x["aboard"] == "4" and x["oxygen_percent"] == "0.00" for x in after),
          "dead, still aboard, tank empty: %r" % after[:1])
    status_page(r, 11680000.1, 4, "0.00", "No one aboard - no consumption", cryo=True, red=True)


def shelter_to_shelter():
    r = run(["run", "Shelter to shelter", "--until", "11"] + bundled("Shelter to shelter"))
    check(r.kinds("dock") == [(1.0, "KOBA1 KOBA2")], "docked: %r" % r.kinds("dock"))
    # KOBA1 [Ann, Bob], 80 %: Ann goes across; then 1 awake, 80 / 6.6667e-5 =
    # 1200000 s = 13.9 days.
    status_page(r, 3.0, 1, "80.00", "13 days O2 remaining (1 crews aboard)", "Transfer to docked ship Ok - Ann Lee transfered")
    # KOBA2 [Dan, Ann], 60 %: 60 / 1.3333e-4 = 450000 s = 5.2 days.
    status_page(r, 5.1, 2, "60.00", "5 days O2 remaining (2 crews aboard)", "2 souls aboard ship KOBA2, 2 seats available")
    # Dan (slot 0) goes back: KOBA2 keeps Ann alone, 10.4 days.
    status_page(r, 8.0, 1, "60.00", "10 days O2 remaining (1 crews aboard)", "Transfer to docked ship Ok - Dan transfered")
    # KOBA1 took him in; its message waited while its HUD was not drawn.
    status_page(r, 9.1, 2, "80.00", "6 days O2 remaining (2 crews aboard)", 'Geo "Dan" aged 51 was transfered to KOBA')
    with open(os.path.join(r.work, "Shelters-end.scn"), encoding="latin-1") as f:
        saved = f.read()
    k1 = saved.split("KOBA1:KOBA", 1)[1].split("\nEND", 1)[0]
    k2 = saved.split("KOBA2:KOBA", 1)[1].split("\nEND", 1)[0]
    check(re.findall(r"ZEMOCREW (\S+)", k1) == ["Doc-Bob-35-70-80", "Geo-Dan-51-66-85"], "KOBA1 crew:\n" + k1)
    check(re.findall(r"ZEMOCREW (\S+)", k2) == ["Capt-Ann_Lee-42-70-70"], "KOBA2 crew:\n" + k2)


# ---- persistence and long runs ---------------------------------------------------

def save_reload_save():
    tml = ("21 walker Bob 35 70 80 to KOBA1\n30 key KOBA1 M\n30.5 type Ann Lee\n31 type 42\n31.5 type Capt\n"
           "40 key KOBA1 5\n")
    first = run(["run", MOON, "--until", "45", "--timeline", "t.tml", "--save", "one.scn"], files={"t.tml": tml})
    work = first.work
    # Reloaded with another seed and saved without a step: the same file but
    # for the radio channels, which every load draws anew.
    run(["run", "./one.scn", "--until", "0", "--seed", "2", "--save", "two.scn"], work=work)

    def lines(name):
        with open(os.path.join(work, name), encoding="latin-1") as f:
            return f.read().splitlines()

    one, two = lines("one.scn"), lines("two.scn")
    radio = re.compile(r"^\s*(XPDR|IDS) ")
    check([x for x in one if not radio.match(x)] == [x for x in two if not radio.match(x)],
          "same file but for the radio:\n%s\n---\n%s" % ("\n".join(one), "\n".join(two)))
    check([x for x in one if radio.match(x)] != [x for x in two if radio.match(x)], "new channels on the new load")
    # The reloaded shelter is unfolded, lit for sleep and holds its crew.
    again = run(["run", "./two.scn", "--until", "1", "--telemetry", "telemetry.csv"], work=work)
    row = row_at(again, "KOBA1", 1)
    check((row["lights"], row["cryogenic"], row["aboard"], row["alive"], row["inflation_percent"]) == ("RR.R", "1", "2", "2", "100"),
          "reloaded asleep: %r" % row)
    # The saved covers come back as vessels of their own (created at 0.00);
    # an unfolded shelter (level 2 is not below -0.1) throws off no new ones.
    check(not [x for (t, x) in again.kinds("create") if t > 0], "no cover is thrown off after the load: %r" %
          again.kinds("create"))


def timeline_saves_one_file_again():
    # An autosave: the timeline saves to one file twice; both saves are told,
    # and the file holds the later state (inflation -0.20 + 5 s x 0.06/s).
    tml = "1 save auto.scn\n5 save auto.scn\n"
    r = run(["run", MOON, "--until", "6", "--timeline", "t.tml"], files={"t.tml": tml})
    check([t for (t, x) in r.kinds("saved") if x == "auto.scn"] == [1.0, 5.0], "saved twice: %r" % r.kinds("saved"))
    with open(os.path.join(r.work, "auto.scn"), encoding="latin-1") as f:
        saved = f.read()
    check("SAVEVAR00 0\u00a70.10," in saved, "the later save stays:\n" + saved)


def long_run_shows_progress():
    # The delay and interval of the progress line are wall time; --progress 0
    # reports after every step, so what is printed does not depend on the
    # machine's speed: 2 s at 0.05 s a step are 40 steps, 40 lines, the
    # simulated time 0.05 s further each line.
    r = run(["run", MOON, "--until", "2", "--progress", "0", "--quiet"])
    progress = [x for x in r.stderr.splitlines() if x]
    check(len(progress) == 40, "one progress line a step: %r" % progress[:3])
    # In a pipe, one line each: the time, the end, the share done (0.05 / 2 is
    # 2.5 %, printed 2 % or 3 %), the speed and the wall time left.
    form = r"koba-sim: (\d+\.\d\d) of 2\.00 s simulated \((\d+)%\), \d+(\.\d)?x real time(, .* left)?"
    check(all(re.fullmatch(form, x) for x in progress), "progress lines on stderr: %r" % progress[:3])
    times = [float(re.match(form, x).group(1)) for x in progress]
    check(times[0] == 0.05 and times[-1] == 2.0, "from the first step to the last: %r" % times)
    check(re.match(form, progress[-1]).group(2) == "100", "100 %% at the end: %r" % progress[-1])
    check(r.stdout == b"", "never on stdout")
    # On a terminal the line is rewritten in place: each report starts with a
    # carriage return, and one newline ends the run.
    import pty
    import subprocess
    from kobae2e import SIM
    master, slave = pty.openpty()
    p = subprocess.run([SIM, "run", MOON, "--root", os.path.join(r.work, "root"), "--out", r.work, "--until", "1",
                        "--progress", "0", "-q"], stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    shown = shown.replace(b"\r\n", b"\n")  # the terminal's own line end
    check(p.returncode == 0 and shown.count(b"\r") == 20 and shown.count(b"\n") == 1 and shown.endswith(b"\n"),
          "in place on a terminal, 20 steps: %r" % shown[-200:])
    # Without --progress, a run of less than the 3 s delay prints none.
    quick = run(["run", MOON, "--until", "1", "--quiet"])
    check(quick.stderr == "", "no progress line for a short run: %r" % quick.stderr)
    bad_input(["run", MOON, "--progress", "-1"], ["--progress"])


CASES.update({f.__name__: f for f in (rescue_on_the_moon, burn_up, hard_landing, the_long_wait, shelter_to_shelter,
                                     save_reload_save, timeline_saves_one_file_again, long_run_shows_progress)})


def demo_script():
    # make demo's script, into a folder of its own: the transcript, an SVG of
    # every second whose HUD changed, PNGs of the key moments when
    # rsvg-convert is there, the telemetry, the end state, and the plot when
    # gnuplot is there.
    import shutil
    import subprocess
    import tempfile
    from kobae2e import SIM
    build = os.path.dirname(os.path.dirname(SIM))
    out = tempfile.mkdtemp(prefix="koba-demo-")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo.sh")
    p = subprocess.run(["bash", script, build, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    check(p.returncode == 0, "demo.sh exits 0:\n%s\n%s" % (p.stdout.decode(), p.stderr.decode()))
    check(("results in " + out) in p.stdout.decode(), "it says where the results are:\n" + p.stdout.decode())
    svgs = sorted(f for f in os.listdir(os.path.join(out, "hud")) if f.endswith(".svg"))
    # The first step's frame; the crew asleep from the key at 45 s.
    check("hud-00.05.svg" in svgs and "hud-45.00.svg" in svgs, "HUD pictures: %r" % svgs)
    for f in ("transcript.txt", "telemetry.csv", "Rescue-end.scn"):
        check(os.path.getsize(os.path.join(out, f)) > 0, f + " written")
    if shutil.which("rsvg-convert"):
        check(os.path.isfile(os.path.join(out, "hud", "hud-45.00.png")), "the PNG of the sleeping crew")
    # The long wait beside it: its story has the warning and the four deaths.
    with open(os.path.join(out, "long-wait", "transcript.txt"), encoding="utf-8") as f:
        kinds = [k for k in re.findall(r"^\[[ \d.]+\] (\S+)", f.read(), re.M) if k in ("warning", "died")]
    check(kinds == ["warning"] + ["died"] * 4, "the long wait's warning and deaths: %r" % kinds)
    if shutil.which("gnuplot"):
        check(os.path.getsize(os.path.join(out, "oxygen-crew.png")) > 0, "the plot")
        check(os.path.getsize(os.path.join(out, "long-wait.png")) > 0, "the plot of the long wait")
    shutil.rmtree(out)


CASES["demo_script"] = demo_script


# ---- keys, EVA, the wake-up area, the sound add-on, outside scenarios -----------

def keys_eva_and_the_wake_up_area():
    tml = """21 walker Bob 35 70 80 to KOBA1
21.5 walker Carla 29 72 62 to KOBA1
35 key KOBA1 1 shift
35.1 hud
36 key KOBA1 S ctrl
36.1 hud
37 key KOBA1 E
37.1 hud
45 key KOBA1 5
46 key KOBA1 KP8
46.1 hud
50 trigger KOBA1 55
50.1 hud
55 enter Bob KOBA1
65 hud
"""
    r = run(["run", MOON, "--until", "66", "--timeline", "k.tml", "--telemetry", "telemetry.csv"], files={"k.tml": tml})
    # Two awake: 2 x 6.6667e-5 % a second; 99.998 / 1.3333e-4 = 749985 s = 8.7 days.
    # Shift+1 is not consumed and changes nothing: no message.
    status_page(r, 35.1, 2, "100.00", "8 days O2 remaining (2 crews aboard)")
    # S works with Ctrl held.
    status_page(r, 36.1, 2, "100.00", "8 days O2 remaining (2 crews aboard)", "2 souls aboard ship KOBA1, 2 seats available")
    # E: slot 0, Bob, walks out; the add-on's walker of that name appears.
    check(r.at(37.0, "create") == [("create", "ZEmo_Bob ZEmo")], "Bob outside: %r" % r.at(37.0))
    # One awake: 99.998 / 6.6667e-5 = 1499970 s = 17.4 days.
    status_page(r, 37.1, 1, "100.00", "17 days O2 remaining (1 crews aboard)", "EVA OK - Bob left the ship")
    # Asleep: 99.998 / 2.1417e-6 = 46691000 s: 18 months of 30 days = 1 year 6 months.
    # The keypad is refused while asleep.
    status_page(r, 46.1, 1, "100.00", "1 years 6 month O2 remaining (1 crews aboard)",
                "Error, cryogenic in function, you are supposed to sleep", cryo=True)
    # Bob, outside, triggers the wake-up area: awake again, lights green; the
    # refusal of 46 s still shows (5 s of message time).
    status_page(r, 50.1, 1, "100.00", "17 days O2 remaining (1 crews aboard)",
                "Error, cryogenic in function, you are supposed to sleep")
    check(row_at(r, "KOBA1", 49)["lights"] == "RR.R" and row_at(r, "KOBA1", 51)["lights"] == "GGG.",
          "red while asleep, green once woken")
    check(row_at(r, "KOBA1", 51)["cryogenic"] == "0", "awake at 51 s")
    # Bob walks back in: two aboard again.
    gone = [t for (t, x) in r.kinds("delete") if x == "ZEmo_Bob"]
    check(len(gone) == 2 and 55.0 <= gone[1] < 65.0, "Bob back in: %r" % gone)
    status_page(r, 65.0, 2, "100.00", "8 days O2 remaining (2 crews aboard)")


def walker_wakes_the_crew():
    # A walker shut out of a sleeping shelter walks to its wake-up area.
    tml = """21 walker Bob 35 70 80 to KOBA1
30 key KOBA1 5
31 walker Carla 29 72 62 to KOBA1
"""
    r = run(["run", MOON, "--until", "46", "--timeline", "w.tml", "--telemetry", "telemetry.csv"],
            files={"w.tml": tml})
    # Bob walks in before the sleep. Carla appears 10 m in front of the box
    # centre (z 1.75 + 10 = 11.75) and, the door being closed, walks at
    # 1.4 m/s towards the area at z -1.7 (radius 2): she is within it after
    # at least (11.75 - 0.3) / 1.4 = 8.2 s and at most 13.45 / 1.4 = 9.6 s.
    woke = [t for (t, x) in r.kinds("sound") if x == "ReplaceStockSonex3 0 Sound\\KOBA\\aircond.wav 14" and t > 30]
    check(len(woke) == 1 and 39.0 <= woke[0] <= 40.7, "woken by Carla at the area: %r" % woke)
    check(row_at(r, "KOBA1", 38)["cryogenic"] == "1", "asleep until she arrives")
    # Awake, the door opens and she walks back to the box (from about z 0 to
    # z 1, under a second) and is taken in at the next scan.
    gone = [t for (t, x) in r.kinds("delete") if x == "ZEmo_Carla"]
    check(len(gone) == 1 and woke[0] < gone[0] <= woke[0] + 3, "Carla taken in after the wake-up: %r" % gone)
    row = row_at(r, "KOBA1", 45)
    check((row["cryogenic"], row["aboard"], row["alive"]) == ("0", "2", "2"), "two aboard, awake: %r" % row)


def walker_with_a_function_code():
    # The walker's name carries the function code before "-" and "_" for a
    # blank: the shelter keeps the geologist Dan Lee. Key 1 with one aboard
    # leaves the selection at slot 0 (it never passes the last member).
    r = run(["run", MOON, "--until", "36", "--timeline", "w.tml"],
            files={"w.tml": "21 walker Geo-Dan_Lee 51 66 85 to KOBA1\n35 key KOBA1 1\n35.1 hud\n"})
    check(r.at(21.0, "create") == [("create", "ZEmo_Geo-Dan_Lee ZEmo")], "the walker: %r" % r.at(21.0))
    # One awake since his arrival (before 35 s): 17 days, as above.
    status_page(r, 35.1, 1, "100.00", "17 days O2 remaining (1 crews aboard)",
                'Slot 0  Geo "Dan Lee" aged 51 Selected for EVA or Transfer, please press "E" to EVA')


def trigger_of_an_inactive_area():
    # Awake, the wake-up area is off: a trigger does nothing, the run goes on.
    r = run(["run", MOON, "--until", "25", "--timeline", "t.tml", "--telemetry", "telemetry.csv"],
            files={"t.tml": "22 trigger KOBA1 55\n"})
    check("no active action area 55" in r.stderr and "t.tml:1" in r.stderr, "a note on stderr: %r" % r.stderr)
    check(row_at(r, "KOBA1", 24)["lights"] == "GGG.", "nothing changed")


def sound_addon_missing():
    # Without the sound add-on the shelter stays silent: no sound call, and
    # one entry in the sound log of the root.
    r = run(["run", MOON, "--until", "2"], variant="nosound")
    check(r.kinds("sound") == [], "no sound lines: %r" % r.kinds("sound")[:3])
    with open(os.path.join(r.work, "root", "Sonex_Log.txt"), encoding="latin-1") as f:
        log = f.read()
    check(log == "Sonex Log Started\n" + "*" * 29 + "\n\n" + "-" * 38 +
          "\nERR01= Vessel->ConnectToSonexDLL3: Unable to connect to Sonex 3.5 - not installed or activated\n\n",
          "the log: %r" % log)


def sound_calls_of_a_new_shelter():
    # Post-creation with the add-on: id 0 for the first vessel, then option 13
    # on (intact), stock sound 14 the awake air conditioning, and the options
    # of the table in their order.
    r = run(["run", MOON, "--until", "0"])
    calls = [x for (t, x) in r.kinds("sound") if not x.startswith("GetVesselSoundID3")]
    check(calls == ["SoundOption3 0 13 1", "ReplaceStockSonex3 0 Sound\\KOBA\\aircond.wav 14", "SoundOption3 0 14 0",
                    "SoundOption3 0 3 1", "SoundOption3 0 1 0", "SoundOption3 0 9 0", "SoundOption3 0 12 1",
                    "SoundOption3 0 16 0", "SoundOption3 0 17 0", "SoundOption3 0 8 1"], "sound calls: %r" % calls)


def outside_scenario_files():
    # Files the simulator itself writes: the reader takes their structure, and
    # their vessel classes, which this root does not have, are named.
    folder = os.environ.get("KOBA_REAL_SCENARIOS", "")
    if not folder or not os.path.isdir(folder):
        raise Skipped("no outside scenarios at %r" % folder)
    names = sorted(f for f in os.listdir(folder) if f.endswith(".scn"))
    check(names, "outside scenarios found")
    for n in names:
        r = bad_input(["run", os.path.join(folder, n)], ["unknown vessel class"])
        check(n in r.stderr, "the file is named: %r" % r.stderr)


CASES.update({f.__name__: f for f in (keys_eva_and_the_wake_up_area, trigger_of_an_inactive_area, sound_addon_missing,
                                     sound_calls_of_a_new_shelter, outside_scenario_files)})


def dialog_refusals_escape_and_a_smaller_hud():
    # An 800 x 600 HUD: L = 600 / 60 = 10, centred at 400. The status page
    # starts at 10 + 2L + 10L = 130 (oxygen), 140 (remaining time), the
    # instructions at 140 + L + 2L = 170, the message at 170 + 9L + L = 270.
    tml = """22 key KOBA1 M
22.5 type A
23 type Al
23.5 escape
24 key KOBA1 M
24.5 type Bo
25 type 150
25.5 type Pax
26 hud
27 type x
"""
    r = run(["run", MOON, "--until", "30", "--timeline", "d.tml", "--hud-size", "800x600"], files={"d.tml": tml},
            expect_status=1)
    dialog = [(t, k, x) for (t, k, x) in r.lines if k in ("inputbox", "input")]
    check(dialog == [
        (22.0, "inputbox", 'KOBA1 "Enter new crew\'s name (or escape)"'),
        (22.5, "input", 'KOBA1 "A" refused'),            # one character: too short
        (23.0, "input", 'KOBA1 "Al" accepted'),
        (23.0, "inputbox", 'KOBA1 "Enter crew\'s age"'),
        # escape closes the box; M starts the dialog again from the name
        (24.0, "inputbox", 'KOBA1 "Enter new crew\'s name (or escape)"'),
        (24.5, "input", 'KOBA1 "Bo" accepted'),
        (24.5, "inputbox", 'KOBA1 "Enter crew\'s age"'),
        (25.0, "input", 'KOBA1 "150" accepted'),
        (25.0, "inputbox", 'KOBA1 "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)"'),
        (25.5, "input", 'KOBA1 "Pax" accepted')], "the dialog: %r" % dialog)
    got = r.hud_at(26.0)
    green = "#008000"
    want = [(400, 10, "center", green, "", "AIRLOCK CAMERA"), (400, 20, "center", green, "", "1 crews aboard"),
            (5, 130, "left", green, "", "Oxygen tank level: 100.00%"),
            # one awake for 0.5 s: 99.99997 / 6.6667e-5 = 1499999 s = 17.4 days
            (5, 140, "left", green, "", "17 days O2 remaining (1 crews aboard)")]
    want += [(5, 170 + 10 * i, "left", green, "", text) for i, text in enumerate(STATUS_LINES)]
    want += [(5, 230, "left", "#E4C800", "", "PRESS KEY '5' TO LAUNCH CRYOGENIC PROGRAM!"),
             (5, 250, "left", green, "", "(help: E=EVA, 1/2=select S=info M=Add crew)"),
             # the age 150 is lowered to 100
             (5, 270, "left", green, "", 'Crew "Bo" aged 100 added to KOBA')]
    check(got == want, "HUD at 26 s:\n got  %r\n want %r" % (got, want))
    # Answering when no box is open stops the run there.
    err = r.stderr.splitlines()
    check(len(err) == 1 and "d.tml:10: no input box is open" in err[0], "the failed event: %r" % err)


def hud_pictures_of_the_rescue():
    # The SVG pictures are XML a viewer can read, and the status page at 42 s
    # shows its texts where the HUD draws them: "AIRLOCK CAMERA" centred at
    # x 512, its top at 10 so its baseline 0.8 x 12 = 9.6 lower (19.6); the
    # oxygen line left at x 5, top 154, baseline 163.6.
    import xml.etree.ElementTree as ET
    r = run(["run", "Rescue on the Moon", "--until", "50", "--hud-dir", "hud", "--quiet"] + bundled("Rescue on the Moon"))
    folder = os.path.join(r.work, "hud")
    frames = sorted(os.listdir(folder))
    ns = "{http://www.w3.org/2000/svg}"
    shown = []
    for f in frames:
        texts = [t.text for t in ET.parse(os.path.join(folder, f)).getroot().iter(ns + "text")]  # raises on bad XML
        check(not shown or texts != shown[-1], "%s shows what the frame before it showed" % f)
        shown.append(texts)
    # At most one a second, named by the step's time with --until 50's two
    # digits. The HUD reads 0 % up to 3 s (level -0.2 + 0.06 t is below 0), so
    # 1, 2 and 3 s write nothing; at 4 s it is 0.04: 4 %.
    check(frames[:2] == ["hud-00.05.svg", "hud-04.00.svg"], "the first frames: %r" % frames[:3])
    check(frames == sorted(frames, key=lambda f: float(f[4:-4])) and frames[-1] <= "hud-50.00.svg",
          "sorted by time: %r" % frames)
    root = ET.parse(os.path.join(folder, "hud-42.00.svg")).getroot()
    texts = {t.text: t.attrib for t in root.iter(ns + "text")}
    check(texts.get("AIRLOCK CAMERA", {}).get("x") == "512" and texts["AIRLOCK CAMERA"]["y"] == "19.6" and
          texts["AIRLOCK CAMERA"]["text-anchor"] == "middle", "title: %r" % texts.get("AIRLOCK CAMERA"))
    ox = texts.get("Oxygen tank level: 100.00%", {})
    check(ox.get("x") == "5" and ox.get("y") == "163.6" and ox.get("text-anchor") == "start" and ox.get("fill") == "#008000",
          "oxygen line: %r" % ox)
    check('Crew "Ann Lee" aged 42 added to KOBA' in texts, "the message: %r" % list(texts))
    check(root.attrib.get("width") == "1024" and root.attrib.get("height") == "768", "HUD size")


CASES.update({f.__name__: f for f in (dialog_refusals_escape_and_a_smaller_hud, hud_pictures_of_the_rescue)})


def dock_and_undock():
    # Port 0 to port 0, then free again; freeing a free port cannot be done:
    # the run stops at that event.
    r = run(["run", "Shelter to shelter", "--until", "5", "--timeline", "u.tml"],
            files={"u.tml": "1 dock KOBA1 KOBA2\n2 undock KOBA1\n3 undock KOBA1\n"}, expect_status=1)
    check(r.kinds("dock") == [(1.0, "KOBA1 KOBA2")] and r.kinds("undock") == [(2.0, "KOBA1")],
          "dock and undock lines: %r %r" % (r.kinds("dock"), r.kinds("undock")))
    err = r.stderr.splitlines()
    check(len(err) == 1 and "u.tml:3: port 0 of KOBA1 is not docked" in err[0], "the refused undock: %r" % err)


CASES["dock_and_undock"] = dock_and_undock
CASES["walker_with_a_function_code"] = walker_with_a_function_code
CASES["walker_wakes_the_crew"] = walker_wakes_the_crew


import playing  # noqa: E402
import story  # noqa: E402
CASES.update(playing.CASES)
import keeping  # noqa: E402
CASES.update(keeping.CASES)
CASES.update(story.CASES)

if __name__ == "__main__":
    main(CASES)
