"""End-to-end cases that read a whole story from the transcript alone: the
story lines of the bundled scenarios, with the expectations worked out by
hand from the timelines and the shelter's behaviour (see cases.py for the
facts used throughout)."""
import math

from kobae2e import check, run

STORY = ("key", "page", "message", "warning", "sleep", "wake", "aboard", "left", "died", "destroyed", "summary")


def story(r):
    return [(t, k, x) for (t, k, x) in r.lines if k in STORY]


def deleted_at(r, vessel):
    times = [t for (t, x) in r.kinds("delete") if x == vessel]
    check(len(times) == 1, "%s deleted once: %r" % (vessel, times))
    return times[0]


def expect_story(r, want):
    got = story(r)
    for i, (g, w) in enumerate(zip(got, want)):
        check(abs(g[0] - w[0]) < 0.005 and g[1:] == w[1:], "story line %d: got %r, expected %r\n%s" % (
            i, g, w, "\n".join(map(repr, got))))
    check(len(got) == len(want), "%d story lines, expected %d:\n%s" % (len(got), len(want), "\n".join(map(repr, got))))


def story_of_the_rescue():
    r = run(["run", "Rescue on the Moon"])  # its own timeline, until its end at 90 s
    # The first step draws the inflating page; the level passes 1 at step 400
    # (20.00 s): nobody aboard, the ingress page. Each walker is deleted in the
    # step the shelter takes them in; walkers carry no function code, so the
    # message starts with the empty code and a blank.
    want = [(0.05, "page", "KOBA1 inflating"), (20.0, "page", "KOBA1 ingress")]
    for name, age in (("Bob", 35), ("Carla", 29), ("Dan", 51)):
        t = deleted_at(r, "ZEmo_" + name)
        want.append((t, "aboard", 'KOBA1 "%s" walked in (ZEmo_%s)' % (name, name)))
        if name == "Bob":
            want.append((t, "page", "KOBA1 status"))
        want.append((t, "message", 'KOBA1 " \\"%s\\" aged %d entered into KOBA"' % (name, age)))
    want += [
        # M starts the dialog and is not consumed; the third answer adds Ann.
        (40.0, "key", "KOBA1 M passed"),
        (41.5, "aboard", 'KOBA1 "Ann Lee" added'),
        (41.5, "message", 'KOBA1 "Crew \\"Ann Lee\\" aged 42 added to KOBA"'),
        (43.0, "key", "KOBA1 S taken"),
        (43.0, "message", 'KOBA1 "4 souls aboard ship KOBA1, 0 seats available"'),
        (44.0, "key", "KOBA1 1 taken"),
        (44.0, "message", 'KOBA1 "Slot 1   \\"Carla\\" aged 29 Selected for EVA or Transfer, please press \\"E\\" to EVA"'),
        (45.0, "key", "KOBA1 5 taken"),
        (45.0, "sleep", "KOBA1"),
        (45.0, "message", 'KOBA1 "Cryogenic in function,Have a nice sleep"'),
        # E while asleep is refused, and consumed.
        (47.0, "key", "KOBA1 E taken"),
        (47.0, "message", 'KOBA1 "Error, cryogenic in function, you are supposed to sleep"'),
        # The docking wakes them.
        (55.0, "wake", "KOBA1"),
    ]
    # E sends the selected member over by a carrier the rescue ship takes in
    # at once: Carla (slot 1), then slot 0 each time, as the roster shifts.
    for t, name in ((60.0, "Carla"), (65.0, "Bob"), (70.0, "Dan"), (75.0, "Ann Lee")):
        want += [(t, "key", "KOBA1 E taken"), (t, "left", 'KOBA1 "%s" to Rescue1 (ZEmoTRescue1)' % name)]
        # The last one leaves nobody aboard: the ingress page, no message row.
        want.append((t, "page", "KOBA1 ingress") if name == "Ann Lee" else
                    (t, "message", 'KOBA1 "Transfer to docked ship Ok - %s transfered"' % name))
    # Oxygen: 96.1 awake person-seconds (Bob 27.8 to 45 and 55 to 65 s, Carla,
    # Dan, Ann likewise) x 0.0004 / 6 = 0.0064 %, and the sleep's share is a
    # hundredth of that: 99.99 %.
    want.append((90.0, "summary", 'KOBA1 awake, oxygen 99.99 %; aboard 0 (0 alive); left 4: "Carla" to Rescue1, '
                                  '"Bob" to Rescue1, "Dan" to Rescue1, "Ann Lee" to Rescue1'))
    expect_story(r, want)
    # A key's line comes before what it made happen: the carrier of 60 s.
    at60 = [k for (k, x) in r.at(60.0)]
    check(at60[:3] == ["key", "create", "delete"], "the key, then its carrier: %r" % at60)


def story_of_the_burn_up():
    r = run(["run", "Burn-up", "--telemetry", "telemetry.csv"])  # until its end at 400 s
    got = story(r)
    kinds = [k for (t, k, x) in got]
    check(kinds == ["page", "page", "warning", "died", "died", "destroyed", "page", "message", "summary"],
          "the story: %r" % got)
    check(got[0] == (0.05, "page", "KOBA1 inflating") and got[1] == (20.0, "page", "KOBA1 status"),
          "inflating, then two aboard: %r" % got[:2])
    # The warning: the first HUD that shows a temperature, T = v^3 x 1.5 x p/2 / 2.95e9 above 10.
    t_warn, _, warn = got[2]
    value = float(warn.split()[-1])
    # (shown with two decimals, so a T just above 10 may read 10.00)
    check(warn.startswith("KOBA1 heating ") and 10 <= value < 11, "the warning just above 10: %r" % (got[2],))
    # The step that destroys: its p and v give T above 856; the telemetry row
    # of the second before (the shelter still intact) below.
    t, _, line = got[5]
    words = line.replace(",", "").split()
    check(words[:3] == ["KOBA1", "heating", "at"], "destroyed by heating: %r" % line)
    km, v, p = float(words[3]), float(words[5]), float(words[7])
    check(v ** 3 * 1.5 * (p * 0.5) / 2950000128.0 > 856, "fatal heating: %r" % line)
    before = [x for x in r.telemetry() if x["vessel"] == "KOBA1" and float(x["time"]) < t][-1]
    check(before["state"] == "intact" and float(before["altitude_m"]) / 1000 > km, "falling: %r" % before)
    check(63 < km < 65, "destroyed at about 64 km, as the timeline's note says: %r" % line)
    check(got[3][1:] == ("died", 'KOBA1 "Ann Lee" destroyed') and got[4][1:] == ("died", 'KOBA1 "Bo Kim" destroyed') and
          got[3][0] == t and got[6] == (t, "page", "KOBA1 destroyed"), "both die with it: %r" % got[3:7])
    # The wreck's page shows why.
    check(got[7] == (t, "message", 'KOBA1 "Destroyed by temperature"'), "the wreck's message: %r" % (got[7],))
    # Two awake for 328 s: 2 x 328 x 0.0004 / 6 = 0.044 %: 99.96 %.
    check(got[8] == (400.0, "summary", 'KOBA1 destroyed, oxygen 99.96 %; aboard 2 (0 alive): "Ann Lee" dead, '
                                       '"Bo Kim" dead; left 0'), "the summary: %r" % (got[7],))


def story_of_the_long_wait():
    r = run(["run", "The long wait"])  # until its end, 11700000 s
    # Four asleep use 8.5667e-6 % a second: after the first step (0.05 s) the
    # steps are 5000 s; at 10510000.05 s, 100 - 8.5667e-6 x 10510000 = 9.96 %
    # (the first step below 10), warning and real time; the user speeds up
    # again; the oxygen is gone in the step at 11675000.10 s.
    crew = ("Ann Lee", "Bob", "Carla", "Dan")
    want = [(0.05, "page", "KOBA1 status"),
            (10510000.05, "warning", "KOBA1 oxygen 9.96 %"),
            (10510000.05, "message", 'KOBA1 "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%"')]
    want += [(11675000.10, "died", 'KOBA1 "%s" no oxygen' % n) for n in crew]
    want.append((11675000.10, "message", 'KOBA1 "Oooh no ! No more oxygen - All crew aboard died"'))
    # The last step: 11675000.10 + 5 x 5000.
    want.append((11700000.10, "summary", "KOBA1 asleep, oxygen 0.00 %; aboard 4 (0 alive): " +
                 ", ".join('"%s" dead' % n for n in crew) + "; left 0"))
    expect_story(r, want)
    check(r.at(10510000.05, "timeaccel") == [("timeaccel", "1")], "back to real time with the warning")


def story_of_shelter_to_shelter():
    r = run(["run", "Shelter to shelter"])  # until its end at 11 s
    got = story(r)
    aboard2 = [t for (t, k, x) in got if k == "aboard" and x.startswith("KOBA2")]
    aboard1 = [t for (t, k, x) in got if k == "aboard" and x.startswith("KOBA1")]
    check(len(aboard2) == 1 and 2.0 < aboard2[0] < 4.0 and len(aboard1) == 1 and 7.0 < aboard1[0] < 9.0,
          "each carrier taken in before the next event: %r" % got)
    # E sends slot 0: Ann from KOBA1, then Dan (KOBA2's first) back.
    want = [
        (0.05, "page", "KOBA1 status"),
        (2.0, "key", "KOBA1 E taken"),
        (2.0, "left", 'KOBA1 "Ann Lee" to KOBA2 (ZEmoTKOBA2)'),
        (2.0, "message", 'KOBA1 "Transfer to docked ship Ok - Ann Lee transfered"'),
        (aboard2[0], "aboard", 'KOBA2 "Ann Lee" transferred (ZEmoTKOBA2)'),
        # KOBA2 gets the focus: its page, and its message still within 5 s.
        (4.0, "page", "KOBA2 status"),
        (4.0, "message", 'KOBA2 "Capt \\"Ann Lee\\" aged 42 was transfered to KOBA"'),
        (5.0, "key", "KOBA2 S taken"),
        (5.0, "message", 'KOBA2 "2 souls aboard ship KOBA2, 2 seats available"'),
        (7.0, "key", "KOBA2 E taken"),
        (7.0, "left", 'KOBA2 "Dan" to KOBA1 (ZEmoTKOBA1)'),
        (7.0, "message", 'KOBA2 "Transfer to docked ship Ok - Dan transfered"'),
        (aboard1[0], "aboard", 'KOBA1 "Dan" transferred (ZEmoTKOBA1)'),
        # Back to KOBA1, still on its status page: only its new message.
        (9.0, "message", 'KOBA1 "Geo \\"Dan\\" aged 51 was transfered to KOBA"'),
        # 11 s of two or three awake use about 0.002 %: 80.00 and 60.00 stay.
        (11.0, "summary", 'KOBA1 awake, oxygen 80.00 %; aboard 2 (2 alive): "Bob" alive, "Dan" alive; '
                          'left 1: "Ann Lee" to KOBA2'),
        (11.0, "summary", 'KOBA2 awake, oxygen 60.00 %; aboard 1 (1 alive): "Ann Lee" alive; left 1: "Dan" to KOBA1'),
    ]
    expect_story(r, want)


def story_of_the_hard_landing():
    r = run(["run", "Hard landing"])  # until its end at 26 s
    got = story(r)
    crash = [x for x in got if x[1] == "destroyed"]
    check(len(crash) == 1 and crash[0][2].startswith("KOBA1 landing at -"), "KOBA1 crashes: %r" % got)
    # From 20 m: the touchdown points 0.326 m below the centre, g = 1.625 m/s^2,
    # sqrt(2 x 1.625 x 19.674) = 8.00 m/s at the ground; the speed told is the
    # step before the contact, one or two steps of 1.625 x 0.05 = 0.08 slower.
    speed = -float(crash[0][2].split()[3])
    check(math.sqrt(2 * 1.625 * 19.674) - 2 * 0.0813 - 0.01 < speed < math.sqrt(2 * 1.625 * 19.674), "speed %r" % speed)
    check(got[-2:] == [(26.0, "summary", "KOBA1 destroyed, oxygen 100.00 %; aboard 0 (0 alive); left 0"),
                       (26.0, "summary", "KOBA2 awake, oxygen 100.00 %; aboard 0 (0 alive); left 0")],
          "one wreck, one shelter: %r" % got[-2:])
    check((8.5, "page", "KOBA2 inflating") in got, "the focus moves to KOBA2 at 8.5 s: %r" % got)


CASES = {f.__name__: f for f in (story_of_the_rescue, story_of_the_burn_up, story_of_the_long_wait,
                                 story_of_shelter_to_shelter, story_of_the_hard_landing)}
