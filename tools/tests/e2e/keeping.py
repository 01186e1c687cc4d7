"""End-to-end cases of what a user has and must not lose: the simulator's own
scenario files played and saved back, outputs that never replace inputs, a
full disk, crew without a crew system, bytes that could break a line, and
errors that say what is wrong."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from kobae2e import SIM, Skipped, bad_input, check, private_root, run, write

MOON = "Shelter on the Moon"


def shelter(lines, name="KOBA1", body="Moon"):
    return ("BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body %s\nEND_ENVIRONMENT\n\n"
            "BEGIN_SHIPS\n%s:KOBA\n" % (body, name) + "".join("  %s\n" % l for l in lines) + "END\nEND_SHIPS\n")


LANDED = ["STATUS Landed Moon", "POS -23.4200000 0.6700000", "HEADING 45.00"]


def real_folder():
    folder = os.environ.get("KOBA_REAL_SCENARIOS", "")
    if not folder or not os.path.isdir(folder):
        raise Skipped("no outside scenarios at %r" % folder)
    return folder


def read_lines(path):
    with open(path, encoding="latin-1", newline="") as f:
        lines = [l.rstrip("\r\n").rstrip() for l in f.read().split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


# The lines the stand-in models of where a ship is: written back with the
# values it holds, so their digits may differ (0.00 becomes 0.000).
MODELLED = ("STATUS", "POS", "HEADING", "RPOS", "RVEL", "AROT", "VROT")


def same_values(original, saved):
    a, b = original.split(), saved.split()
    if not a or a[0] not in MODELLED or len(a) != len(b) or a[0] != b[0]:
        return False
    for x, y in zip(a[1:], b[1:]):
        try:
            fx, fy = float(x), float(y)
        except ValueError:
            if x != y:
                return False
            continue
        decimals = len(x.split(".")[1]) if "." in x else 0
        if abs(fx - fy) > 10 ** -decimals:
            return False
    return True


def compare_with_the_original(original, saved, body):
    """Only the documented, modelled lines may differ: the body the stand-in
    played is added to an environment without one, and the values of the
    modelled lines keep their meaning."""
    want = read_lines(original)
    got = read_lines(saved)
    if not any(l.strip().startswith("Body ") for l in want):
        end = want.index("END_ENVIRONMENT")
        want.insert(end, "  Body " + body)
    check(len(want) == len(got), "%s: %d lines saved, %d expected:\n%s" % (
        os.path.basename(original), len(got), len(want), "\n".join(got)))
    for i, (w, g) in enumerate(zip(want, got)):
        check(w == g or same_values(w.strip(), g.strip()),
              "%s line %d: %r saved as %r" % (os.path.basename(original), i + 1, w, g))


def real_scenarios_keep_their_data():
    folder = real_folder()
    # Worked out from the files: every class of every ship is unknown to the
    # root; the message lists each once, at the line of its first ship.
    unknown = {
        "Challenge 2 - Lunar transfer.scn": ":47: unknown vessel classes Wheel (line 47",
        "Challenge 4 - Entry and landing.scn": ":39: unknown vessel class Deltaglider (",
        "Docked at ISS.scn": ":52: unknown vessel classes ProjectAlpha_ISS (line 52",
        "Surface impact model.scn": ":46: unknown vessel class DG-S (",
    }
    # Without a Body line the focus ship's STATUS says where the file plays
    # (all four: the Earth); ships elsewhere, or placed in ways the stand-in
    # does not model, stay where they are, one warning each.
    stays = {
        "Challenge 2 - Lunar transfer.scn": ["Luna-OB1"],
        "Challenge 4 - Entry and landing.scn": [],
        "Docked at ISS.scn": ["ISS", "Mir", "Luna-OB1", "GL-01", "GL-02", "SH-01"],
        "Surface impact model.scn": [],
    }
    for name in sorted(unknown):
        path = os.path.join(folder, name)
        r = bad_input(["run", path, "--until", "0"], [unknown[name], "--plain-unknown"])
        if name == "Docked at ISS.scn":
            check("DeltaGlider (line 69" in r.stderr and r.stderr.count("DeltaGlider (line") == 1,
                  "DeltaGlider once, at its first ship: %r" % r.stderr)
        r = run(["run", path, "--until", "0", "--plain-unknown", "--save", "saved.scn"])
        err = r.stderr.splitlines()
        check(len(err) == 1 + len(stays[name]), "%s: the warnings:\n%s" % (name, r.stderr))
        check(err[0].startswith("koba-sim: warning: ") and "as plain vessel" in err[0], "one plain warning: %r" % err[0])
        for line, ship in zip(err[1:], stays[name]):
            check(re.match(r"koba-sim: warning: .*:\d+: %s stays where it is, its lines kept as read: " % re.escape(ship),
                           line), "%s stays where it is: %r" % (ship, line))
        saved = os.path.join(r.work, "saved.scn")
        compare_with_the_original(path, saved, "Earth")
        # Saved again from the saved file: the same bytes.
        shutil.copy(saved, os.path.join(r.work, "again-in.scn"))
        r2 = run(["run", "./again-in.scn", "--until", "0", "--plain-unknown", "--save", "again.scn"], work=r.work)
        with open(saved, "rb") as a, open(os.path.join(r.work, "again.scn"), "rb") as b:
            check(a.read() == b.read(), "%s: saved twice, the same file" % name)

    # Played for 2 s, the glider of Challenge 4 moves: only its position and
    # velocity change, every other line of it stays as it was.
    path = os.path.join(folder, "Challenge 4 - Entry and landing.scn")
    r = run(["run", path, "--until", "2", "--plain-unknown", "--save", "moved.scn"])
    got = read_lines(os.path.join(r.work, "moved.scn"))
    start = got.index("GL-1:Deltaglider")
    block = got[start + 1:got.index("END", start)]
    check([l.split()[0] for l in block] == ["STATUS", "RPOS", "RVEL", "AROT", "PRPLEVEL", "NAVFREQ", "XPDR", "AAP"],
          "the glider's lines in their order: %r" % block)
    check(block[1] != "  RPOS 37621148.510 -7600952.940 17445352.460", "it moved: %r" % block[1])
    check(block[4:] == ["  PRPLEVEL 0:0.028 1:0.050", "  NAVFREQ 0 0 0 0", "  XPDR 0", "  AAP 0:0 0:0 0:0"],
          "the lines it does not model, as read: %r" % block[4:])
    # "Date MJD ;" is no number: kept as read, also after the clock moved.
    check("  Date MJD ;" in got, "the date as read")


def outputs_never_overwrite_inputs():
    files = {"my.scn": shelter(LANDED), "t.tml": "1 save mid.scn\n2 save my.scn\n", "u.tml": "1 hud\n",
             # Line 2 is the first save that clashes (line 3 too, later).
             "v.tml": "1 save a.scn\n2 save sub/../c.scn\n3 save ./b.scn\n",
             "h.tml": "1 save pics/hud-01.00.svg\n", "old.scn": "kept\n"}
    cases = (
        (["--telemetry", "my.scn"], "--telemetry: expected a file of its own, got 'my.scn', which is the scenario played"),
        (["--save", "a.scn", "--telemetry", "a.scn"], "--telemetry: expected a file of its own, got 'a.scn', which --save writes too"),
        (["--timeline", "t.tml"], "t.tml:2: save: expected a file of its own, got 'my.scn', which is the scenario played"),
        (["--timeline", "t.tml", "--save", "mid.scn"], "t.tml:1: save: expected a file of its own, got 'mid.scn', which --save writes too"),
        (["--timeline", "u.tml", "--save", "u.tml"], "--save: expected a file of its own, got 'u.tml', which is the timeline played"),
        (["--timeline", "v.tml", "--save", "c.scn", "--telemetry", "b.scn"],
         "v.tml:2: save: expected a file of its own, got 'sub/../c.scn', which --save writes too"),
        (["--hud-dir", "pics", "--timeline", "h.tml"],
         "h.tml:1: save: expected a file of its own, got 'pics/hud-01.00.svg', a HUD picture of --hud-dir"),
        # Other names of existing files: a symbolic link to the scenario, a
        # hard link to a file another output writes.
        (["--save", "link.scn"], "--save: expected a file of its own, got 'link.scn', which is the scenario played"),
        (["--save", "old.scn", "--telemetry", "hard.scn"],
         "--telemetry: expected a file of its own, got 'hard.scn', which --save writes too"),
    )
    for args, message in cases:
        # cwd and --out are the same folder: relative inputs and outputs meet.
        w, _ = private_root()
        for rel, text in files.items():
            with open(os.path.join(w, rel), "w", encoding="latin-1") as f:
                f.write(text)
        os.symlink("my.scn", os.path.join(w, "link.scn"))
        os.link(os.path.join(w, "old.scn"), os.path.join(w, "hard.scn"))
        r = run(["run", "./my.scn", "--until", "1"] + args, work=w, expect_status=2)
        check(r.stdout == b"" and r.stderr.splitlines() == ["koba-sim: " + message], r.show())
        for rel, text in files.items():
            with open(os.path.join(w, rel), encoding="latin-1") as f:
                check(f.read() == text, "%s is unchanged" % rel)
    # Paths of the wrong kind are refused before the run, not after it.
    r = bad_input(["run", MOON, "--save", "folder"], ["--save: expected a file, got the folder 'folder'"],
                  files={"folder/x": ""})
    bad_input(["run", MOON, "--hud-dir", "f.txt"], ["--hud-dir: expected a folder, got the file 'f.txt'"],
              files={"f.txt": "mine\n"})
    bad_input(["run", MOON, "--save", "pics/hud-01.00.svg", "--hud-dir", "pics"],
              ["--save: expected a file of its own, got 'pics/hud-01.00.svg', a HUD picture of --hud-dir"])


def mount_tmpfs(folder, size):
    os.makedirs(folder, exist_ok=True)
    p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", folder],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode != 0:
        raise Skipped("cannot mount a small tmpfs here (%s); the full disk is simulated by the sim tests"
                      % p.stdout.decode(errors="replace").strip())


def fill(folder):
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass


def a_full_disk_stops_the_run():
    # The transcript into a full device: exit 1, one line naming it.
    work = tempfile.mkdtemp(prefix="koba-e2e-full-")
    disk = os.path.join(work, "disk")
    mount_tmpfs(disk, "64k")
    try:
        # A save of three people: on a full disk the file stays whole.
        three = shelter(LANDED + ["ZEMOCREW Capt-Ann_Lee-35-70-80", "ZEMOCREW -Bo-20-70-60",
                                  "ZEMOCREW Geo-Dan_Lee-41-72-75", "O2_TANK 80.00"])
        with open(os.path.join(disk, "keep.scn"), "w", encoding="latin-1") as f:
            f.write(three)
        fill(disk)
        r = run(["run", "./keep.scn", "--until", "1", "--save", os.path.join(disk, "keep.scn")],
                files={"keep.scn": three}, expect_status=1)
        err = r.stderr.splitlines()
        check(len(err) == 1 and os.path.join(disk, "keep.scn") in err[0] and "cannot write" in err[0],
              "one line naming the file:\n" + r.show())
        with open(os.path.join(disk, "keep.scn"), encoding="latin-1") as f:
            check(f.read() == three, "the scenario that was there is whole")
        check(sorted(os.listdir(disk)) == ["filler", "keep.scn"], "no half-written file left: %r" % os.listdir(disk))
        # Telemetry rows: the run stops at the first that does not fit.
        r = run(["run", MOON, "--until", "30", "--telemetry", os.path.join(disk, "t.csv")], expect_status=1)
        err = r.stderr.splitlines()
        check(len(err) == 1 and os.path.join(disk, "t.csv") + ": cannot write the telemetry" in err[0],
              "the telemetry named:\n" + r.show())
        # HUD pictures.
        r = run(["run", MOON, "--until", "30", "--hud-dir", os.path.join(disk, "hud")], expect_status=1)
        err = r.stderr.splitlines()
        check(len(err) == 1 and "cannot write the HUD picture" in err[0] and os.path.join(disk, "hud") in err[0],
              "the picture named:\n" + r.show())
    finally:
        subprocess.run(["umount", disk])
        shutil.rmtree(work, ignore_errors=True)
    # The transcript itself.
    if os.path.exists("/dev/full"):
        from kobae2e import SIM, private_root
        w, root = private_root()
        with open("/dev/full", "wb") as full:
            p = subprocess.run([SIM, "run", MOON, "--root", root, "--until", "5"], stdout=full, stderr=subprocess.PIPE)
        err = p.stderr.decode().splitlines()
        err = [l for l in err if not l.startswith("koba-sim: playing ")]
        check(p.returncode == 1 and len(err) == 1 and err[0].startswith("koba-sim: standard output: cannot write the "
                                                                       "transcript"),
              "the transcript: %r %r" % (p.returncode, err))


def a_failed_picture_stops_the_run_in_its_step():
    # The long wait writes a picture at every step. With the file size
    # limited, the first picture larger than the limit cannot be written
    # (sizes of the bundled run: 1136 bytes at 0.05 s, 1138 at 5000.05 s,
    # 1074 to 1076 while asleep, 1176 at the warning step): the run stops in
    # that step, with the transcript of a run played just to it, and no
    # picture after it.
    import resource
    import signal

    def run_limited(limit, args):
        work, root = private_root()

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a failed write, not a death
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        timeline = os.path.join(root, "Scenarios", "KOBA", "The long wait.tml")
        p = subprocess.run([SIM, "run", "The long wait", "--root", root, "--timeline", timeline, "--out", work] + args,
                           cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited)
        # The timeline's own line, and the progress lines a run past 3 s of
        # wall time prints (a slow machine's), are no part of the outcome.
        err = [l for l in p.stderr.decode().splitlines()
               if not l.startswith("koba-sim: playing ") and not re.match(r"koba-sim: [0-9.]+ of [0-9.]+ s simulated", l)]
        return p, err, work

    cases = ((1100, "00000000.05", "0.05", 1), (1137, "00005000.05", "5000.05", 2),
             (1150, "10510000.05", "10510000.05", 2103))
    for limit, stamp, until, pictures in cases:
        failed, err, work = run_limited(limit, ["--until", "11700000", "--hud-dir", "hud"])
        picture = os.path.join(work, "hud", "hud-%s.svg" % stamp)
        check(failed.returncode == 1 and err == ["koba-sim: %s: cannot write the HUD picture: File too large" % picture],
              "limit %d: %r %r" % (limit, failed.returncode, err))
        names = sorted(os.listdir(os.path.join(work, "hud")))
        check(len(names) == pictures and names[-1] == "hud-%s.svg" % stamp,
              "limit %d: the pictures up to the failed one: %d, last %r" % (limit, len(names), names[-1:]))
        played, err, _ = run_limited(limit, ["--until", until])
        check(played.returncode == 0 and err == [], "played to %s s: %r %r" % (until, played.returncode, err))
        check(failed.stdout == played.stdout, "limit %d: the transcript of a run played to %s s" % (limit, until))


def crew_lines_without_a_crew_system():
    # No crew add-on: nobody is aboard, the three stay in the file; the
    # debug line is the module's own error, and the story says why.
    lines = LANDED + ["ZEMOCREW Capt-Ann_Lee-35-70-80", "ZEMOCREW -Bo-20-70-60", "ZEMOCREW Geo-Dan_Lee-41-72-75"]
    r = run(["run", "./c.scn", "--until", "1", "--save", "s.scn"], variant="nocrew", files={"c.scn": shelter(lines)})
    check(r.kinds("debug") == [(0.05, '"KOBA ERROR ZEMO 2.0 not properly initialised in your code."')],
          "debug: %r" % r.kinds("debug"))
    check(r.kinds("warning") == [(0.0, "KOBA1 3 crew not aboard (no crew add-on): kept in the scenario")],
          "the kept people told: %r" % r.kinds("warning"))
    saved = read_lines(os.path.join(r.work, "s.scn"))
    check([l.strip() for l in saved if "ZEMOCREW" in l] == lines[3:], "the crew lines as they were: %r" % saved)
    # Nobody breathes aboard: the story and the telemetry count no one, and
    # the oxygen stays full.
    check(r.kinds("summary") == [(1.0, "KOBA1 inflating, oxygen 100.00 %; aboard 0 (0 alive); left 0")],
          "the summary: %r" % r.kinds("summary"))
    r = run(["run", "./c.scn", "--until", "1", "--telemetry", "t.csv"], variant="nocrew", work=r.work)
    shelter_rows = [x for x in r.telemetry("t.csv") if x["vessel"] == "KOBA1"]
    check([(x["aboard"], x["alive"]) for x in shelter_rows] == [("0", "0"), ("0", "0")], "telemetry: %r" % shelter_rows)


def the_101st_shelter_keeps_its_crew_out():
    # With the crew add-on, 100 living shelters take every crew airlock: the
    # 101st publishes none and keeps its person in the scenario, not aboard.
    ships = ""
    for i in range(1, 102):
        lines = ["STATUS Landed Moon", "POS %.7f 0.6700000" % (-23.42 + i * 0.01), "HEADING 45.00"]
        if i == 101:
            lines.append("ZEMOCREW Capt-Ann_Lee-35-70-80")
        ships += "KOBA%d:KOBA\n" % i + "".join("  %s\n" % l for l in lines) + "END\n"
    text = ("BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body Moon\nEND_ENVIRONMENT\n\n"
            "BEGIN_SHIPS\n" + ships + "END_SHIPS\n")
    r = run(["run", "./m.scn", "--until", "0.05", "--telemetry", "t.csv"], files={"m.scn": text})
    check(r.kinds("warning") == [(0.0, "KOBA101 1 crew not aboard (no crew system): kept in the scenario")],
          "the kept person told: %r" % r.kinds("warning"))
    last = [x for (t, x) in r.kinds("summary") if x.startswith("KOBA101 ")]
    check(last == ["KOBA101 inflating, oxygen 100.00 %; aboard 0 (0 alive); left 0"], "the summary: %r" % last)
    rows = [x for x in r.telemetry("t.csv") if x["vessel"] == "KOBA101"]
    check(rows and all((x["aboard"], x["alive"]) == ("0", "0") for x in rows), "telemetry: %r" % rows)


def non_finite_numbers_are_refused():
    # The stand-in's own lines: exit 2 with the line.
    bad_input(["run", "./n.scn"], ["n.scn:10: expected POS LONGITUDE LATITUDE (degrees), got \"POS nan 0\""],
              files={"n.scn": shelter(["STATUS Landed Moon", "POS nan 0"])})
    # The module's: the value is not taken, the set-up values stay (oxygen
    # 100, inflation -0.2); the item after the refused one (a wreck) is still read.
    r = run(["run", "./m.scn", "--until", "0", "--save", "s.scn"],
            files={"m.scn": shelter(LANDED + ["O2_TANK nan", "SAVEVAR00 0\xa7inf,2\xa71,"])})
    saved = read_lines(os.path.join(r.work, "s.scn"))
    check("  O2_TANK 100.00" in saved and "  SAVEVAR00 0\xa7-0.20,1\xa70,2\xa71," in saved, "kept values: %r" % saved)


def odd_files_and_plain_words():
    # A byte-order mark before the first section is read.
    r = run(["run", "./b.scn", "--until", "0"], files={"b.scn": "\xef\xbb\xbf" + shelter(LANDED)})
    check(r.kinds("create")[0] == (0.0, "KOBA1 KOBA"), "read despite the mark: %r" % r.kinds("create"))
    bad_input(["run", "./e.scn"], ["e.scn: expected a scenario, the file is empty"], files={"e.scn": ""})
    # The seed's limit is said.
    bad_input(["run", MOON, "--seed", "4294967296"],
              ["--seed: expected a whole number from 0 to 2147483647, got '4294967296' (above the limit)"])
    # A refused dock says why: the two shelters, docked at 1 s, again at 2 s.
    r = run(["run", "Shelter to shelter", "--until", "3", "--timeline", "d.tml"],
            files={"d.tml": "1 dock KOBA1 KOBA2\n2 dock KOBA1 KOBA2\n"}, expect_status=1)
    check(r.stderr.splitlines() == ["koba-sim: d.tml:2: cannot dock KOBA1 to KOBA2: port 0 of KOBA1 is docked already "
                                    "(at 2.00 s)"], "the reason in words: %r" % r.stderr)


def bytes_cannot_break_the_transcript():
    # An answer with quotes, a backslash and a terminal's escape sequences:
    # one line, every control byte written \xNN.
    tml = "22 key KOBA1 M\n22.5 type An\"n \\ \x1b[2J\x1b]0;x\x07\n"
    r = run(["run", MOON, "--until", "23", "--timeline", "t.tml"], files={"t.tml": tml})
    raw = r.stdout.decode("utf-8")
    check(not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", raw), "no control byte on stdout")
    answers = r.kinds("input")
    check(len(answers) == 1 and re.fullmatch(r'KOBA1 "An\\"n \\\\ \\x1B\[2J\\x1B\]0;x\\x07" (accepted|refused)',
                                             answers[0][1]) and answers[0][0] == 22.5, "the answer: %r" % answers)
    # A message on stderr that names a vessel of the timeline shows its bytes
    # the same way: one line, nothing a terminal would take as a command.
    r = run(["run", MOON, "--until", "23", "--timeline", "n.tml"], files={"n.tml": "22 key NO\x1b[2JNE M\n"},
            expect_status=1)
    check(not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", r.stderr), "no control byte on stderr: %r" % r.stderr)
    err = r.stderr.splitlines()
    check(len(err) == 1 and err[0].startswith("koba-sim: ") and "NO\\x1B[2JNE" in err[0], "the error: %r" % err)


def hostile_names_through_a_whole_run():
    # A shelter, a walker, a typed person and a rescue ship whose names hold
    # a quote, a backslash and a terminal's escape sequences, through the
    # whole story: every name is escaped in every kind of line it shows in,
    # each event stays one line, and the checker takes them all.
    shelter_name = 'K"O\\B\x1b[1mA'
    ship = 'R"1\\\x1b[0m'
    tml = "".join(l + "\n" for l in [
        '21 walker Bo"b\\ 35 70 80 to ' + shelter_name,
        "22 key %s M" % shelter_name,
        '22.5 type An"n \\ \x1b[2J\x1b]0;x\x07',
        "23 type 30", "23.5 type Capt",
        "30 create %s RescueShip near %s 0 0 25" % (ship, shelter_name),
        "31 dock %s %s" % (ship, shelter_name),
        "35 key %s E" % shelter_name, "40 key %s E" % shelter_name,
        # Awake: the wake-up area is off, a note on stderr names the shelter.
        "41 trigger %s 55" % shelter_name])
    r = run(["run", "./h.scn", "--until", "45", "--timeline", "h.tml"],
            files={"h.scn": shelter(LANDED, name=shelter_name), "h.tml": tml})
    raw = r.stdout.decode("utf-8")
    check(not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", raw), "no control byte on stdout")
    check(raw.count("\n") == len(r.lines), "one line an event")
    check(not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", r.stderr), "no control byte on stderr: %r" % r.stderr)
    check("h.tml:10: " + 'K"O\\B\\x1B[1mA has no active action area 55' in r.stderr, "the note: %r" % r.stderr)
    k = r'K\"O\\B\x1B[1mA'    # the shelter as the transcript writes it
    s = r'R\"1\\\x1B[0m'     # the ship
    carrier = "ZEmoT" + s
    # Every line of the shelter's story names it first, escaped.
    for kind in ("key", "inputbox", "input", "page", "message", "aboard", "left", "summary"):
        told = r.kinds(kind)
        check(told and all(x.startswith(k + " ") for (t, x) in told), "%s lines: %r" % (kind, told))
    check(r.at(21.0, "create") == [("create", r'ZEmo_Bo\"b\\ ZEmo')], "the walker: %r" % r.at(21.0))
    check(r.kinds("dock") == [(31.0, s + " " + k)], "the dock: %r" % r.kinds("dock"))
    aboard = [x for (t, x) in r.kinds("aboard")]
    check(len(aboard) == 2 and aboard[0].endswith('" added') and
          aboard[1].endswith(r'" walked in (ZEmo_Bo\"b\\)'), "aboard: %r" % aboard)
    left = [(t, x) for (t, x) in r.kinds("left")]
    check([t for (t, x) in left] == [35.0, 40.0] and
          all(x.endswith(" to %s (%s)" % (s, carrier)) for (t, x) in left), "left: %r" % left)
    summary = r.kinds("summary")
    check(len(summary) == 1 and summary[0][1].count(" to " + s) == 2, "the summary: %r" % summary)


def texts_cross_between_the_module_and_the_world():
    # A vessel named in the scenario (Windows-1252: "M\xfcller", one byte
    # 0xFC for U+00FC) is found by the timeline's UTF-8 name and written in
    # UTF-8; a typed answer in UTF-8 reaches the module in its code page, a
    # character it cannot hold as '?'; a path is UTF-8 and written as it is.
    def utf8(text):  # the files are written byte for byte (latin-1)
        return text.encode("utf-8").decode("latin-1")
    name = "M\u00fcller"
    tml = utf8("22 key %s M\n22.5 type Ren\u00e9e \u6708\n23 type 30\n23.5 type Pax\n"
               "24 save Gerettet-\u00dc-\u6708.scn\n" % name)
    r = run(["run", "./m.scn", "--until", "25", "--timeline", "m.tml", "--save", "end.scn"],
            files={"m.scn": shelter(LANDED, name=name), "m.tml": tml})
    out = r.stdout.decode("utf-8")
    check(r.kinds("create")[0] == (0.0, name + " KOBA"), "the shelter in UTF-8: %r" % r.kinds("create"))
    check(r.at(22.0, "key") == [("key", name + " M passed")], "found by its UTF-8 name: %r" % r.at(22.0))
    # The module got "Ren", 0xE9, "e ?"; the line shows what it got.
    check(r.at(22.5, "input") == [("input", name + ' "Ren\u00e9e ?" accepted')], "the answer: %r" % r.at(22.5))
    # Its name cleaning keeps letters, digits and blanks: the one character
    # 0xE9 and the '?' become one blank each, "Ren e  ".
    check(r.at(23.5, "aboard") == [("aboard", name + ' "Ren e  " added')], "aboard: %r" % r.at(23.5))
    check(r.at(24.0, "saved") == [("saved", "Gerettet-\u00dc-\u6708.scn")], "the path once: %r" % r.at(24.0))
    check(os.path.isfile(os.path.join(r.work, "Gerettet-\u00dc-\u6708.scn")), "saved under its name")
    check("\u00c3" not in out, "nothing converted twice")
    # The save holds the module's bytes: the vessel's name and the person.
    with open(os.path.join(r.work, "end.scn"), "rb") as f:
        saved = f.read()
    check(b"M\xfcller:KOBA" in saved and b"ZEMOCREW Pax-Ren_e__-30-" in saved, "the save's bytes: %r" % saved[-400:])


def a_person_in_a_carrier_arrives_after_a_reload():
    # Ann (slot 0 of KOBA1) goes over to the docked KOBA2 at 2 s; the save in
    # that same step holds her carrier ZEmoTKOBA2. Played again from the save,
    # KOBA2's airlock scan (at the latest 1 s + 0.25 s after the start) takes
    # her in: by 3 s she is aboard KOBA2, and the carrier is gone.
    r = run(["run", "Shelter to shelter", "--until", "2", "--timeline", "t.tml"],
            files={"t.tml": "1 dock KOBA1 KOBA2\n2 key KOBA1 E\n2 save mid.scn\n"})
    check((2.0, "ZEmoTKOBA2 ZEmo") in r.kinds("create"), "the carrier: %r" % r.kinds("create"))
    saved = read_lines(os.path.join(r.work, "mid.scn"))
    check("ZEmoTKOBA2:ZEmo" in saved, "the carrier is in the save")
    r2 = run(["run", "./mid.scn", "--until", "3", "--no-timeline"], work=r.work)
    arrived = [x for (t, x) in r2.kinds("aboard") if t <= 1.25 + 1e-6]
    check(arrived == ['KOBA2 "Ann Lee" transferred (ZEmoTKOBA2)'], "she arrives: %r" % r2.kinds("aboard"))
    check([x for (t, x) in r2.kinds("delete")] == ["ZEmoTKOBA2"], "the carrier is gone: %r" % r2.kinds("delete"))
    summary = dict(x.split(" ", 1) for (t, x) in r2.kinds("summary"))
    check(summary["KOBA2"].startswith('awake, oxygen 60.00 %; aboard 2 (2 alive): "Dan" alive, "Ann Lee" alive'),
          "KOBA2 at the end: %r" % summary)


def outputs_stay_in_their_folder():
    # A timeline comes with a scenario from anywhere: its saves stay inside
    # --out, also through a link in the folder.
    work = tempfile.mkdtemp(prefix="koba-e2e-outside-")
    try:
        outside = os.path.join(work, "x.scn")
        for line, shown in (("5 save %s" % outside, outside), ("5 save ../x.scn", "../x.scn"),
                            ("5 save a/../../x.scn", "a/../../x.scn")):
            bad_input(["run", "./my.scn", "--timeline", "t.tml"],
                      ["t.tml:1: expected a file inside the output folder (--out), got '%s'" % shown],
                      files={"my.scn": shelter(LANDED), "t.tml": line + "\n"})
            check(not os.path.exists(outside), "%s: nothing written outside" % line)
        mine, _ = private_root()
        write(os.path.join(mine, "my.scn"), shelter(LANDED))
        write(os.path.join(mine, "t.tml"), "1 save away/x.scn\n")
        os.symlink(work, os.path.join(mine, "away"))
        bad_input_in(mine, ["run", "./my.scn", "--timeline", "t.tml"],
                     "t.tml:1: save: expected a file inside the output folder, got 'away/x.scn', which leads out of it")
        check(not os.path.exists(outside), "nothing written through the link")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def bad_input_in(work, args, message):
    r = run(args, work=work, expect_status=2)
    err = r.stderr.splitlines()
    check(r.stdout == b"" and err == ["koba-sim: " + message], "one line %r:\n%s" % (message, r.show()))


def nothing_opened_over_what_is_there():
    # Files and links at the names koba-sim writes first, and inputs among
    # the HUD pictures: nothing outside is written, nothing foreign removed.
    r = run(["run", MOON, "--until", "1", "--hud-dir", "pics", "--save", "s.scn"],
            files={"secret.txt": "mine\n", "pics/hud-00.50.svg": "<?xml old?>"}, expect_status=None)
    work = r.work
    secret = os.path.join(work, "secret.txt")
    check(r.status == 2 and "--hud-dir: expected a folder whose pictures koba-sim wrote, got 'pics' with "
          "'hud-00.50.svg', which it did not" in r.stderr, "a foreign picture name refused:\n" + r.show())
    check(os.path.isfile(os.path.join(work, "pics", "hud-00.50.svg")), "and kept")
    os.remove(os.path.join(work, "pics", "hud-00.50.svg"))
    # The folder check's old fixed name, a link to a file outside, and a link
    # at the save's temporary name.
    os.symlink(secret, os.path.join(work, ".koba-sim-write-test"))
    os.symlink(secret, os.path.join(work, "s.scn.saving"))
    os.symlink(os.path.join(work, "made-outside.txt"), os.path.join(work, "s.scn.saving1"))
    r = run(["run", MOON, "--until", "2", "--hud-dir", "pics", "--save", "s.scn"], work=work)
    with open(secret) as f:
        check(f.read() == "mine\n", "the linked file as it was")
    check(not os.path.exists(os.path.join(work, "made-outside.txt")), "no file made through a dangling link")
    check(os.path.islink(os.path.join(work, ".koba-sim-write-test")), "the link of the old name left alone")
    check(not os.path.islink(os.path.join(work, "s.scn")) and os.path.isfile(os.path.join(work, "s.scn")),
          "the save a file of its own")
    check(r.stderr.splitlines() == ["koba-sim: warning: %s: removed, left by a save that did not finish"
                                    % os.path.join(work, "s.scn.saving" + n) for n in ("", "1")],
          "the leftovers named:\n" + r.show())
    frames = sorted(os.listdir(os.path.join(work, "pics")))
    check(frames[0] == "hud-0.05.svg" and all(re.match(r"^hud-\d\.\d\d\.svg$", f) for f in frames),
          "this run's pictures: %r" % frames)
    # An earlier run's pictures go, a scenario of a picture's name beside them stays.
    with open(os.path.join(work, "pics", "hud-02.00.svg"), "w", encoding="latin-1") as f:
        f.write(shelter(LANDED))
    bad_input_in(work, ["run", "pics/hud-02.00.svg", "--until", "1", "--hud-dir", "pics"],
                 "--hud-dir: expected a folder without the scenario played among its pictures, got 'pics'")
    check(sorted(os.listdir(os.path.join(work, "pics"))) == sorted(frames + ["hud-02.00.svg"]),
          "nothing removed: %r" % os.listdir(os.path.join(work, "pics")))
    os.rename(os.path.join(work, "pics", "hud-02.00.svg"), os.path.join(work, "mine.scn"))
    run(["run", "./mine.scn", "--until", "1", "--hud-dir", "pics"], work=work)
    check(sorted(os.listdir(os.path.join(work, "pics"))) == ["hud-0.05.svg"], "the earlier run's pictures replaced")


def a_closed_reader_and_a_kept_recording():
    # | head: the run ends with status 1 and one line, not by SIGPIPE.
    work, root = private_root()
    write(os.path.join(work, "t.tml"), "".join("%d hud\n" % t for t in range(1, 60)))
    p = subprocess.Popen([SIM, "run", MOON, "--root", root, "--out", work, "--timeline", "t.tml", "--until", "60"],
                         cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    p.stdout.readline()
    p.stdout.close()
    err = p.stderr.read().decode("utf-8")
    check(p.wait(timeout=60) == 1, "exit 1, got %s" % p.returncode)
    check(err.splitlines()[-1:] == ["koba-sim: standard output: cannot write the transcript: Broken pipe"],
          "the documented line: %r" % err)
    # serve --record never replaces a file that is there without --force.
    r = bad_input(["serve", MOON, "--record", "r.tml"],
                  ["--record: expected a new file, got 'r.tml', which is there already (--force replaces it)"],
                  files={"r.tml": "mine\n"})
    with open(os.path.join(r.work, "r.tml")) as f:
        check(f.read() == "mine\n", "the file as it was")
    # Ctrl-C as soon as the recording is there, while the session starts: it
    # ends in order, the recording closed with the line that plays it back.
    record = os.path.join(r.work, "new.tml")
    p = subprocess.Popen([SIM, "serve", MOON, "--root", os.path.join(r.work, "root"), "--out", r.work, "--port", "0",
                          "--record", "new.tml"], cwd=r.work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    while not os.path.exists(record) and p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.001)
    p.send_signal(signal.SIGINT)
    err = p.stderr.read().decode("utf-8")
    check(p.wait(timeout=30) == 0, "ended in order, exit %s: %r" % (p.returncode, err))
    check(("recorded in " + record) in err, "the recording named: %r" % err)
    with open(record) as f:
        check("koba-sim run" in f.read().splitlines()[-1], "closed with the line that plays it back")


def a_landed_ship_as_the_simulator_saves_it():
    # The simulator writes a landed ship with its base, altitude and attitude,
    # and a level its C runtime could not print as -1.#IO: all come back.
    lander = ("Lander:DeltaGlider\n  STATUS Landed Earth\n  BASE Habana:1\n  POS -82.4090000 23.0080000\n"
              "  HEADING 174.13\n  ALT 2.104\n  AROT -9.560 -46.460 -172.310\n  VROT 0.0000 0.0000 0.0000\n"
              "  PRPLEVEL 0:-1.#IO 1:1.000000\n  NAVFREQ 0 0\n  XPDR 0\nEND\n")
    text = ("BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51983.6\nEND_ENVIRONMENT\n\nBEGIN_FOCUS\n  Ship Lander\n"
            "END_FOCUS\n\nBEGIN_SHIPS\n" + lander + "END_SHIPS\n")
    r = run(["run", "./landed.scn", "--until", "0", "--plain-unknown", "--save", "saved.scn"],
            files={"landed.scn": text})
    err = r.stderr.splitlines()
    check(len(err) == 2 and "as plain vessel" in err[1] and
          err[0].endswith("landed.scn:19: Lander: 'PRPLEVEL 0:-1.#IO 1:1.000000' holds the simulator's text of a number "
                          "that is not finite: kept as read, its value not used"), "two warnings:\n" + r.show())
    compare_with_the_original(os.path.join(r.work, "landed.scn"), os.path.join(r.work, "saved.scn"), "Earth")


def a_dropped_crew_line_is_named():
    # A name with a CR in it is no name the shelter takes: the person is not
    # aboard, and the line is named; the others are taken.
    lines = LANDED + ["ZEMOCREW Capt-Ann\rLee-35-70-80", "ZEMOCREW -Bo-20-70-60"]
    r = run(["run", "./s.scn", "--until", "1", "--telemetry", "t.csv"], files={"s.scn": shelter(lines)})
    err = r.stderr.splitlines()
    check(len(err) == 1 and err[0].endswith("s.scn:12: KOBA1: the crew line 'ZEMOCREW Capt-Ann\\x0DLee-35-70-80' "
                                           "was not taken by the shelter; that person is not aboard"),
          "the dropped line named:\n" + r.show())
    check([row["aboard"] for row in r.telemetry("t.csv") if row["vessel"] == "KOBA1"][-1] == "1", "Bo is aboard")


CASES = {f.__name__: f for f in (a_person_in_a_carrier_arrives_after_a_reload, real_scenarios_keep_their_data, outputs_never_overwrite_inputs,
                                 a_full_disk_stops_the_run, a_failed_picture_stops_the_run_in_its_step,
                                 crew_lines_without_a_crew_system,
                                 the_101st_shelter_keeps_its_crew_out,
                                 non_finite_numbers_are_refused, odd_files_and_plain_words,
                                 bytes_cannot_break_the_transcript, hostile_names_through_a_whole_run,
                                 texts_cross_between_the_module_and_the_world, outputs_stay_in_their_folder,
                                 nothing_opened_over_what_is_there, a_closed_reader_and_a_kept_recording,
                                 a_landed_ship_as_the_simulator_saves_it, a_dropped_crew_line_is_named)}
