#!/usr/bin/env python3
"""Browser tests of koba-sim serve and of the run report: a real headless
Chromium plays the page as a user does. One case a CTest test:
cases.py CASE with KOBA_SIM and KOBA_ROOT set (see livepage.py).
"""
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from livepage import SIM, Serve, Work, check, chromium, main, viewport, wait_for  # noqa: E402

DEMO = "Rescue on the Moon"


# ---- what the page shows
def world(d):
    return d.execute_script("return window.koba && window.koba.world")


def hud_texts(d):
    return d.execute_script("return Array.from(document.querySelectorAll('#hud text'), e => e.textContent)")


def hud_log(d):
    """Every HUD text the page drew, as (simulated time it appeared at, text)."""
    return [(e[0], e[1]) for e in d.execute_script("return window.koba.hudLog")]


def vessel(d, name):
    w = world(d)
    for v in (w or {}).get("vessels", []):
        if v["name"] == name:
            return v
    return None


def shown_after(d, text, t):
    return any(at >= t and text in x for at, x in hud_log(d))


def send(d, command):
    """A command as the page sends it: {status, body}."""
    return d.execute_async_script(
        "const done = arguments[arguments.length - 1]; window.koba.send(arguments[0]).then(done);", command)


def submit(d, cmd, **fields):
    """Fills the world form of cmd and submits it, as a user does."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
    form = d.find_element(By.CSS_SELECTOR, "#world form[data-cmd='%s']" % cmd)
    for name, value in fields.items():
        el = form.find_element(By.NAME, name)
        if el.tag_name == "select":
            wait_for("%s in the %s list" % (value, name),
                     lambda: value in [o.get_attribute("value") for o in Select(el).options])
            Select(el).select_by_value(value)
        else:
            el.clear()
            el.send_keys(str(value))
    before = len(d.execute_script("return window.koba.errors"))
    form.find_element(By.TAG_NAME, "button").click()
    return before


def no_new_error(d, before):
    errors = d.execute_script("return window.koba.errors")
    check(len(errors) == before, "no error on the page: %r" % errors[before:])


def press(d, key, shift=False):
    """A key on the keyboard, with the page (not a field) focused."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    d.execute_script("document.activeElement && document.activeElement.blur()")
    a = ActionChains(d)
    if shift:
        a.key_down(Keys.SHIFT)
    a.send_keys(key)
    if shift:
        a.key_up(Keys.SHIFT)
    a.perform()


def click_key(d, key):
    from selenium.webdriver.common.by import By
    d.find_element(By.CSS_SELECTOR, "button[data-key='%s']" % key).click()


def answer_box(d, title, text):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    wait_for("the input box '%s'" % title,
             lambda: title in d.find_element(By.ID, "inputbox-title").text
             and d.find_element(By.ID, "inputbox").is_displayed())
    field = d.find_element(By.ID, "inputbox-text")
    field.clear()
    field.send_keys(text)
    field.send_keys(Keys.ENTER)


def replay(work, serve, scenario):
    """Plays the recording headless with koba-sim run, up to where the session ended."""
    rec = work.path("out", "session.tml")
    with open(rec, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"--until (\S+) --dt (\S+) --seed (\S+)", text.splitlines()[-1])
    check(m, "the recording ends with the command that plays it back:\n" + text)
    p = subprocess.run([SIM, "run", scenario, "--root", work.root, "--timeline", rec, "--until", m.group(1),
                        "--dt", m.group(2), "--seed", m.group(3), "--out", work.path("replay")],
                       cwd=work.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(p.returncode == 0, "the replay runs: %s" % p.stderr.decode())
    return text, p.stdout


def play_demo_by_hand(work):
    # The demo, played by hand at 10x (0.5 s of simulated time a step): the
    # shelter inflates in 20 s; walkers 10 m out walk in within about 7 s.
    serve = Serve(work, DEMO, "--no-timeline", "--record", "session.tml")
    d = chromium(work)
    try:
        d.get(serve.url)
        wait_for("the first picture of the world", lambda: world(d))
        check("KOBA INFLATING PLEASE WAIT" in " ".join(hud_texts(d)) or vessel(d, "KOBA1")["state"].startswith("inflating"),
              "it starts folded and inflating: %r" % hud_texts(d))
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
        Select(d.find_element(By.ID, "accel")).select_by_value("10")
        wait_for("10x", lambda: world(d)["accel"] == 10)

        wait_for("the inflated shelter", lambda: vessel(d, "KOBA1")["state"] == "inflated", timeout=120)
        check(any("KOBA INFLATING PLEASE WAIT" in x for _, x in hud_log(d)), "the page showed it inflating")
        wait_for("the ingress page", lambda: "INGRESS CREW TO RESCUE" in " ".join(hud_texts(d)))

        # Three walkers, each from the form; each is in the list as it walks.
        for name, age, pulse, weight in (("Bob", 35, 70, 80), ("Carla", 29, 72, 62), ("Dan", 51, 66, 85)):
            t = world(d)["t"]
            before = submit(d, "walker", name=name, age=age, pulse=pulse, weight=weight, vessel="KOBA1")
            wait_for("%s walking in" % name, lambda: vessel(d, "ZEmo_" + name) or shown_after(d, name, t))
            no_new_error(d, before)
        wait_for("three aboard", lambda: vessel(d, "KOBA1")["aboard"] == 3, timeout=120)
        for name, age in (("Bob", 35), ("Carla", 29), ("Dan", 51)):
            check(any('"%s" aged %d entered into KOBA' % (name, age) in x for _, x in hud_log(d)),
                  "the HUD said %s entered" % name)
        wait_for("the status page", lambda: "3 crews aboard" in hud_texts(d))

        # A page that reloads changes nothing in the world and gets the story again.
        t = world(d)["t"]
        d.refresh()
        wait_for("the page again", lambda: world(d) and world(d)["t"] > t)
        wait_for("the story again", lambda: 'aboard KOBA1 "Dan" walked in' in story(d))
        check(vessel(d, "KOBA1")["aboard"] == 3 and world(d)["accel"] == 10, "the world went on as it was")

        # M, and the box escaped; a key of the numeric keypad (passed on
        # by the shelter while the crew are awake).
        press(d, "m")
        wait_for("the first box", lambda: d.find_element(By.ID, "inputbox").is_displayed())
        d.find_element(By.ID, "inputbox-escape").click()
        wait_for("the box closed", lambda: not world(d)["inputbox"] and not d.find_element(By.ID, "inputbox").is_displayed())
        from selenium.webdriver.common.keys import Keys
        press(d, Keys.NUMPAD8)
        wait_for("the keypad key", lambda: "key KOBA1 KP8 passed" in story(d))

        # M on the keyboard, then the three boxes answered in the text field.
        t = world(d)["t"]
        press(d, "m")
        # A name of one letter is refused: the box stays, with it and why.
        answer_box(d, "Enter new crew's name", "A")
        wait_for("the reason beside the box", lambda: "2 to 38 characters" in d.find_element(By.ID, "inputbox-error").text)
        check(d.find_element(By.ID, "inputbox").is_displayed() and
              d.find_element(By.ID, "inputbox-text").get_attribute("value") == "A", "the box open with the answer")
        answer_box(d, "Enter new crew's name", "Ann Lee")
        answer_box(d, "Enter crew's age", "42")
        answer_box(d, "Enter function", "Capt")
        wait_for("four aboard", lambda: vessel(d, "KOBA1")["aboard"] == 4)
        wait_for("the HUD's word on Ann Lee", lambda: shown_after(d, 'Crew "Ann Lee" aged 42 added to KOBA', t))
        wait_for("4 crews on the HUD", lambda: "4 crews aboard" in hud_texts(d))
        # A tank lasts one person 17 days (100 % / 17 days = 0.00007 % a
        # second each): four people for the few simulated minutes so far use
        # a few tenths of a percent at most (more on a busy machine, where the
        # page takes longer at 10x). The HUD shows the tank the shelter saves.
        t_hud = world(d)["t"]
        levels = [float(m.group(1)) for m in (re.fullmatch(r"Oxygen tank level: (\d+\.\d\d)%", x) for x in hud_texts(d)) if m]
        most = 4 * 0.0004 / 6 * t_hud
        check(levels and 100 - most - 0.01 <= levels[0] <= 100 and abs(levels[0] - vessel(d, "KOBA1")["oxygen"]) <= 0.02,
              "a tank still about full at %.1f s: %r, saved %r" % (t_hud, levels, vessel(d, "KOBA1")["oxygen"]))
        d.save_screenshot(work.path("live-page.png"))

        # Shift held makes 5 do nothing; 5 alone starts the sleep.
        t = world(d)["t"]
        press(d, "5", shift=True)
        wait_for("the shifted key in the story", lambda: "key KOBA1 5 shift" in story(d))
        check(vessel(d, "KOBA1")["state"] == "inflated", "Shift+5 starts no sleep")
        click_key(d, "5")
        wait_for("the crew asleep", lambda: vessel(d, "KOBA1")["state"] == "asleep")
        wait_for("the cryogenic page", lambda: "CRYOGENIC IN FUNCTION!" in hud_texts(d))

        # The rescue ship beside the shelter, docked: the crew wake.
        before = submit(d, "create", name="Rescue1", **{"class": "RescueShip"}, near="KOBA1", x=0, y=0, z=25)
        wait_for("Rescue1 in the list", lambda: vessel(d, "Rescue1"))
        no_new_error(d, before)
        before = submit(d, "dock", vessel="Rescue1", to="KOBA1")
        wait_for("the crew awake", lambda: vessel(d, "KOBA1")["state"] == "inflated")
        no_new_error(d, before)

        # E four times: one after the other they go over to the ship.
        for left in (3, 2, 1, 0):
            t = world(d)["t"]
            click_key(d, "E")
            wait_for("%d left aboard" % left, lambda: vessel(d, "KOBA1")["aboard"] == left)
            if left:
                wait_for("the transfer on the HUD", lambda: shown_after(d, "Transfer to docked ship Ok", t))
        wait_for("the ingress page again", lambda: "INGRESS CREW TO RESCUE" in " ".join(hud_texts(d)))

        # Pause holds the world still: a key waits for its step, which comes
        # with resume.
        d.find_element(By.ID, "pause").click()
        wait_for("paused", lambda: d.execute_script("return window.koba.paused"))
        r = send(d, {"cmd": "key", "vessel": "KOBA1", "key": "S"})
        check(r["status"] == 202 and r["body"].get("queued"), "a key while paused waits: %r" % r)
        t = world(d)["t"]
        check("key KOBA1 S" not in story(d), "not yet applied")
        d.find_element(By.ID, "pause").click()
        wait_for("running again", lambda: world(d)["t"] > t)
        wait_for("S taken", lambda: "key KOBA1 S taken" in story(d))

        page_story = story(d)
        plot_paths = d.execute_script("return document.querySelectorAll('#plot path').length")
        check(plot_paths == 3, "the plot draws oxygen, aboard and alive: %d lines" % plot_paths)
    except Exception:
        keep_page(work, d)
        raise
    finally:
        d.quit()
        status = serve.stop()
    check(status == 0, "serve ends with status 0 on Ctrl-C: %d\n%s" % (status, serve.stderr()))
    live = serve.transcript()
    check(b'input KOBA1 "Ann Lee" accepted' in live and b'left KOBA1 "Ann Lee" to Rescue1' in live,
          "the live transcript tells the rescue")
    for line in ('input KOBA1 "Ann Lee" accepted', "sleep KOBA1", "wake KOBA1"):
        check(line in page_story, "the page's story has '%s'" % line)
    recording, replayed = replay(work, serve, DEMO)
    for event in ("walker Bob 35 70 80 to KOBA1", "key KOBA1 M", "escape", "key KOBA1 KP8", "type Ann Lee", "type 42", "type Capt",
                  "key KOBA1 5 shift", "key KOBA1 5", "create Rescue1 RescueShip near KOBA1 0 0 25",
                  "dock Rescue1 KOBA1", "key KOBA1 E", "key KOBA1 S", "timeaccel 10"):
        check(re.search(r"^\d+(\.\d+)? " + re.escape(event) + "$", recording, re.M),
              "the recording has '%s':\n%s" % (event, recording))
    check(replayed == live, "the replay prints the live transcript byte for byte")


def keep_page(work, d):
    """What the page had when a case failed, for a look: its story, errors and console."""
    try:
        with open(work.path("page-at-failure.txt"), "w", encoding="utf-8") as f:
            f.write("errors: %r\n" % d.execute_script("return window.koba.errors"))
            f.write("console: %r\n" % d.get_log("browser"))
            f.write(story(d))
    except Exception as e:  # the browser is gone
        print("the page could not be kept: %s" % e)


def story(d):
    return d.execute_script("return document.getElementById('story').textContent")


def refusals(work):
    serve = Serve(work, DEMO, "--no-timeline", "--record", "session.tml")
    # Another origin on this machine, as a page elsewhere would be.
    attacker_port = []

    class Attacker(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = ("<html><body><script>fetch('http://127.0.0.1:%d/command', {method: 'POST', mode: 'no-cors',"
                    " headers: {'Content-Type': 'text/plain'}, body: JSON.stringify({cmd: 'key', vessel: 'KOBA1',"
                    " key: 'M'})}).then(() => document.title = 'sent', () => document.title = 'failed');"
                    "</script></body></html>" % serve.port).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    httpd = http.server.HTTPServer(("127.0.0.1", 0), Attacker)
    attacker_port.append(httpd.server_address[1])
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    d = chromium(work, resolver_rules="MAP rebound.example 127.0.0.1")
    try:
        from selenium.webdriver.common.by import By
        # A name that resolves to this machine (DNS rebinding) is refused.
        d.get("http://rebound.example:%d/" % serve.port)
        body = d.find_element(By.TAG_NAME, "body").text
        check("refused" in body and "not this machine's address" in body, "a wrong Host is refused: %r" % body)

        d.get(serve.url)
        wait_for("the page", lambda: world(d))
        wait_for("the refusal on the page", lambda: "rebound.example" in d.find_element(By.ID, "refused").text)

        # A command from another origin changes nothing.
        d.execute_script("window.open('http://127.0.0.1:%d/', 'attacker')" % attacker_port[0])
        wait_for("the cross-origin refusal",
                 lambda: "a command from 'http://127.0.0.1:%d'" % attacker_port[0] in d.find_element(By.ID, "refused").text)
        check(not world(d)["inputbox"], "the cross-origin M opened no input box")

        # From the page itself: each refusal is a clear error on the page.
        cases = [
            ({"cmd": "type", "text": "x" * 5000}, 413, "larger than 4096 bytes"),
            ({"cmd": "fly", "to": "Mars"}, 400, "unknown command 'fly'"),
            ({"cmd": "key", "vessel": "KOBA1", "key": "5", "force": True}, 400, "unknown field 'force'"),
            ({"cmd": "save", "name": "../escaped.scn"}, 400, "output folder"),
            ({"cmd": "save", "name": "/tmp/escaped.scn"}, 400, "output folder"),
            ({"cmd": "key", "vessel": "NOBODY", "key": "5"}, 422, "no vessel named 'NOBODY'"),
            ({"cmd": "undock", "vessel": "KOBA1"}, 422, "KOBA1 has no docked vessel"),
        ]
        for command, status, says in cases:
            r = send(d, command)
            check(r["status"] == status and says in r["body"]["error"], "%r: %r" % (command, r))
            wait_for("'%s' on the page" % says, lambda: says in d.find_element(By.ID, "error").text)
        # The same save name typed into the form.
        submit(d, "save", name="../escaped.scn")
        wait_for("the refusal beside the form", lambda: "output folder" in d.find_element(
            By.CSS_SELECTOR, "form[data-cmd='save'] .error").text)
        r = d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch('/command', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{\"cmd\":'})"
            ".then(r => r.text().then(t => done([r.status, t])));")
        check(r[0] == 400 and "JSON object" in r[1], "malformed JSON: %r" % r)
        check(not world(d)["inputbox"], "nothing opened")
    finally:
        d.quit()
        httpd.shutdown()
        status = serve.stop()
    check(status == 0, "serve ends cleanly: %d" % status)
    for p in (work.path("escaped.scn"), "/tmp/escaped.scn", work.path("out", "..", "escaped.scn")):
        check(not os.path.exists(p), "nothing saved outside the output folder: %s" % p)
    with open(work.path("out", "session.tml"), encoding="utf-8") as f:
        events = [x for x in f.read().splitlines() if x and not x.startswith("#")]
    check(events == [], "no refused command was recorded: %r" % events)
    check(b"inputbox" not in serve.transcript() and b"saved" not in serve.transcript(),
          "no refused command reached the world")


def report_offline(work):
    # The report of the demo opens from the file, with every host name
    # unresolvable: the slider shows the frame of its time.
    p = subprocess.run([SIM, "run", DEMO, "--root", work.root, "--out", work.path("out"), "--report", "demo.html",
                        "-q"], cwd=work.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(p.returncode == 0, "the run with a report: %s" % p.stderr.decode())
    d = chromium(work)
    try:
        from selenium.webdriver.common.by import By
        d.get("file://" + work.path("out", "demo.html"))
        slider = d.find_element(By.ID, "slider")
        frames = int(slider.get_attribute("max")) + 1
        # The demo runs to 90 s: a frame at 0.05 s and at every second from 1 to 90.
        check(frames == 91, "91 frames: %d" % frames)
        check("0 crews aboard" in hud_texts(d), "the last frame: nobody aboard: %r" % hud_texts(d))

        def show(i):
            d.execute_script("const s = document.getElementById('slider'); s.value = arguments[0];"
                             "s.dispatchEvent(new Event('input'));", i)
            return hud_texts(d)
        check("4 crews aboard" in show(42), "42 s: four aboard")
        texts = show(46)
        check("CRYOGENIC IN FUNCTION!" in texts, "frame 46 is the 46th second, the crew asleep: %r" % texts)
        check("46.00 s" in d.find_element(By.ID, "when").text, "the slider says the time")
        later = d.execute_script("return document.querySelectorAll('#story span.later').length")
        total = d.execute_script("return document.querySelectorAll('#story span').length")
        check(0 < later < total, "the story after 46 s is dimmed: %d of %d" % (later, total))
        check(d.execute_script("return document.querySelectorAll('#plot path').length") == 3, "the plot")
        marks = d.execute_script("return Array.from(document.querySelectorAll('#plot .plot-moment text'), e => e.textContent)")
        check(marks == ["sleep", "wake"], "the sleep and the wake marked: %r" % marks)
        shown = d.execute_script("return [document.querySelector('#story .k-sound').offsetParent === null,"
                                 " document.querySelector('#story .k-aboard').offsetParent !== null]")
        check(shown == [True, True], "the sound lines behind their toggle, the story's shown: %r" % shown)
        d.find_element(By.ID, "show-sound").click()
        check(d.execute_script("return document.querySelector('#story .k-sound').offsetParent !== null"),
              "the sound lines on their toggle")
        logs = d.get_log("browser") if hasattr(d, "get_log") else []
        check(not [x for x in logs if x.get("level") == "SEVERE"], "no errors in the page: %r" % logs)
    finally:
        d.quit()


# ---- the scene
def scene_of(d, name):
    """What the scene draws of the vessel of that name (the first one)."""
    v = vessel(d, name)
    return v and d.execute_script("return window.koba.scene.drawn(arguments[0])", v["id"])


def coverage(d, name):
    """Where the vessel is in the view: {pixels, cells} (see scene.js)."""
    return d.execute_script("return window.koba.scene.coverage(arguments[0])", vessel(d, name)["id"])


def anim_state(d, name):
    return vessel(d, name)["scene"]["anim"][0]["state"]


def no_sideways_scroll(d, width):
    viewport(d, width, 900)
    wait_for("the page laid out at %d px" % width,
             lambda: d.execute_script("return window.innerWidth") == width)
    wide = d.execute_script("return document.documentElement.scrollWidth")
    check(wide <= width, "no sideways scroll at %d px: the page is %d px wide" % (width, wide))


def scene_plays_the_rescue(work):
    # The demo with its own timeline, as serve plays it by default: the
    # clock waits for the page, the shelter unfolds in the scene, the
    # walkers come, the rescue ship docks; the page's own commands join the
    # timeline in the recording, which plays back to the same transcript.
    serve = Serve(work, DEMO, "--record", "session.tml")
    d = chromium(work)
    shots = work.path("shots")
    os.makedirs(shots)
    try:
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
        viewport(d, 1280, 800)
        # Paused before any page is there, the world waits at its start.
        import urllib.request
        req = urllib.request.Request(serve.url + "command", data=b'{"cmd":"pause"}', method="POST", headers={
            "Content-Type": "application/json", "Origin": serve.url.rstrip("/")})
        check(urllib.request.urlopen(req, timeout=10).status == 200, "paused")
        d.get(serve.url)
        wait_for("the first picture of the world", lambda: world(d) and vessel(d, "KOBA1").get("scene"))
        check(world(d)["t"] == 0, "the clock waited for the page: %.2f s" % world(d)["t"])
        check(d.execute_script("return !!window.koba.scene"), "the page has a 3D scene (WebGL)")
        d.find_element(By.ID, "view-outside").click()

        # Folded (state 0 until 3.3 s), half and fully unfolded: the shelter
        # covers other parts of the view each time (the view from outside).
        # The world is paused for each picture.
        def paused(yes):
            if bool(d.execute_script("return !!window.koba.paused")) != yes:
                d.find_element(By.ID, "pause").click()
            wait_for("paused" if yes else "running", lambda: bool(d.execute_script("return !!window.koba.paused")) == yes)

        def picture(name):
            paused(True)
            area = coverage(d, "KOBA1")
            d.save_screenshot(os.path.join(shots, name + ".png"))
            return area

        def pause_when(what, condition, timeout=120):
            """Pauses the world from inside the page as soon as a picture of it
            makes condition (a JavaScript expression of w, the world) true:
            a busy machine cannot make the test miss a moment."""
            d.set_script_timeout(timeout + 10)
            seen = d.execute_async_script(
                "const done = arguments[arguments.length - 1], cond = new Function('w', 'return ' + arguments[0]);"
                "const t0 = performance.now(), iv = setInterval(() => {"
                "  const w = window.koba.world;"
                "  if (w && cond(w)) { clearInterval(iv); window.koba.send({cmd: 'pause'}).then(() => done(true)); }"
                "  else if (performance.now() - t0 > arguments[1] * 1000) { clearInterval(iv); done(false); }"
                "}, 5);", condition, timeout)
            check(seen, "waited %d s for %s" % (timeout, what))
            paused(True)

        KOBA1 = "w.vessels.find(v => v.name === 'KOBA1')"
        BOB = "w.vessels.find(v => v.name === 'ZEmo_Bob')"
        wait_for("the shelter's mesh", lambda: scene_of(d, "KOBA1")["parts"][0]["loaded"])
        folded = picture("inflation-0")
        check(anim_state(d, "KOBA1") == 0, "still folded: %r" % anim_state(d, "KOBA1"))
        paused(False)
        pause_when("half unfolded", KOBA1 + ".scene.anim[0].state >= 0.4")
        half = picture("inflation-half")
        check(0.4 <= anim_state(d, "KOBA1") <= 0.7, "half unfolded: %r" % anim_state(d, "KOBA1"))
        paused(False)
        pause_when("unfolded", KOBA1 + ".state === 'inflated'")
        full = picture("inflation-full")
        # Each picture of the shelter differs from the others in many places.
        for a, b, what in ((folded, half, "folded and half"), (half, full, "half and full"), (folded, full, "folded and full")):
            differ = sum(x != y for x, y in zip(a["cells"], b["cells"]))
            check(a["pixels"] > 0 and differ >= 20, "%s differ in %d cells (of %d, %d pixels)" % (what, differ, a["pixels"], b["pixels"]))
        drawn = scene_of(d, "KOBA1")
        check(drawn["parts"][0]["visible"] and not drawn["parts"][1]["visible"], "the whole shelter shown: %r" % drawn)
        check(scene_of(d, "KOBA1")["doorOpen"], "the airlock door open")
        paused(False)
        wait_for("its lights on", lambda: scene_of(d, "KOBA1")["lights"][2])

        # The timeline's walkers come toward the airlock, named in the scene.
        d.find_element(By.ID, "view-airlock").click()
        pause_when("Bob walking", BOB)
        at = vessel(d, "ZEmo_Bob")["scene"]["p"]
        far = at[2]
        # In the shelter's frame: at most about 10 m out along its z, in front
        # of the airlock (less what he walked before the page paused).
        check(abs(at[0]) < 0.5 and 2 < far < 12, "Bob in front of the airlock: %r" % at)
        wait_for("a walker named in the airlock camera", lambda: d.execute_script(
            "return Array.from(document.querySelectorAll('.scene-label-walker')).some(e => !e.hidden)"))
        check(scene_of(d, "ZEmo_Bob")["kind"] == "walker", "Bob drawn as a walker")
        d.save_screenshot(os.path.join(shots, "walkers.png"))
        paused(False)
        # He comes nearer (or is in already, on a busy machine).
        pause_when("Bob nearer", "!%s || %s.scene.p[2] < %r" % (BOB, BOB, far - 0.5))
        check(not vessel(d, "ZEmo_Bob") or vessel(d, "ZEmo_Bob")["scene"]["p"][2] < far,
              "Bob walked toward the airlock: %r" % vessel(d, "ZEmo_Bob"))
        paused(False)
        Select(d.find_element(By.ID, "accel")).select_by_value("10")
        check(d.execute_script("return document.activeElement === document.body"),
              "the keyboard is the cockpit's again after the list")

        # The HUD readable over the view: 14 px text at 1280x800 at least.
        wait_for("the status page", lambda: "1 crews aboard" in hud_texts(d) or "2 crews aboard" in hud_texts(d),
                 timeout=120)
        sizes = d.execute_script("return Array.from(document.querySelectorAll('#hud text'),"
                                 " e => e.getBoundingClientRect().height)")
        check(min(sizes) >= 14, "HUD text at least 14 px high: %r" % sizes)
        no_sideways_scroll(d, 400)
        no_sideways_scroll(d, 1280)
        # At 1920x1080 the view, its HUD and the keys on the first screen.
        viewport(d, 1920, 1080)
        wait_for("the page laid out at 1920 px", lambda: d.execute_script("return window.innerWidth") == 1920)
        bottoms = d.execute_script("return ['view', 'hud', 'keys'].map(id => document.getElementById(id)"
                                   ".getBoundingClientRect().bottom)")
        check(max(bottoms) <= 1080, "view, HUD and keys above the fold at 1080: %r" % bottoms)
        viewport(d, 1280, 800)

        # The story: sound and hud lines behind their toggles, off at first.
        shown = lambda kind: d.execute_script(
            "return Array.from(document.querySelectorAll('#story .k-' + arguments[0])).some(e => e.offsetParent)", kind)
        check(d.execute_script("return document.querySelectorAll('#story .k-sound').length") > 0, "sound lines came")
        check(not shown("sound") and not shown("hud") and shown("aboard"), "only the story's own lines at first")
        d.find_element(By.ID, "show-sound").click()
        wait_for("the sound lines on their toggle", lambda: shown("sound") and not shown("hud"), timeout=10)

        # The rescue ship of the timeline approaches and docks.
        wait_for("the rescue ship", lambda: vessel(d, "Rescue1"), timeout=120)
        check(scene_of(d, "Rescue1")["kind"] == "ship", "drawn as a ship")
        wait_for("docked", lambda: vessel(d, "Rescue1")["scene"]["docked"] == vessel(d, "KOBA1")["id"], timeout=120)
        d.find_element(By.ID, "view-outside").click()
        # Drawn at the shelter's port, not where the stand-in left it.
        wait_for("the ship at the port", lambda: sum(x * x for x in scene_of(d, "Rescue1")["at"]) < 8 ** 2)
        # Back a little and round to the side, as the mouse would turn it.
        frames = d.execute_script("const o = window.koba.scene.orbit; o.distance = 22; o.azimuth = 1.1; o.elevation = 0.35;"
                                  "return window.koba.scene.stats().frames")
        wait_for("the view turned", lambda: d.execute_script("return window.koba.scene.stats().frames") > frames + 2)
        d.save_screenshot(os.path.join(shots, "docked.png"))
        shot = os.environ.get("KOBA_SCREENSHOT")
        if shot:
            d.save_screenshot(shot)
        # A command of the page joins the timeline.
        press(d, "s")
        wait_for("S taken", lambda: "key KOBA1 S taken" in story(d))
        wait_for("all four over in the ship", lambda: "Rescue1" in vessels_table(d) and
                 vessels_table(d)["Rescue1"].count(",") == 3, timeout=120)
    except Exception:
        keep_page(work, d)
        raise
    finally:
        d.quit()
        status = serve.stop()
    check(status == 0, "serve ends with status 0 on Ctrl-C: %d\n%s" % (status, serve.stderr()))
    recording, replayed = replay(work, serve, DEMO)
    for event in ("walker Bob 35 70 80 to KOBA1", "type Ann Lee", "dock Rescue1 KOBA1", "timeaccel 10", "key KOBA1 S"):
        check(re.search(r"^\d+(\.\d{1,2})? " + re.escape(event) + "$", recording, re.M),
              "the recording has '%s' at its step time:\n%s" % (event, recording))
    check(replayed == serve.transcript(), "the replay prints the live transcript byte for byte")


def vessels_table(d):
    """The vessel table: the first cell's name -> who is aboard."""
    rows = d.execute_script("return Array.from(document.querySelectorAll('#vessels tbody tr'),"
                            " r => [r.dataset.vessel, r.cells[r.cells.length - 1].textContent])")
    return dict(rows)


def wreck_mueller_and_viewers(work):
    # A shelter named Müller (Windows-1252 in the scenario) dropped from 20 m:
    # destroyed on landing, drawn burnt, the banner legible; the page drives
    # it by its name; 15 more viewers read the stream all along.
    import http.client
    with open(os.path.join(work.root, "Scenarios", "KOBA", "Hard landing.scn"), "rb") as f:
        text = f.read().replace(b"KOBA1", "Müller".encode("cp1252"))
    with open(work.path("Mueller landing.scn"), "wb") as f:
        f.write(text)
    serve = Serve(work, "./Mueller landing.scn")
    viewers = []

    def viewer(n):
        c = http.client.HTTPConnection("127.0.0.1", serve.port, timeout=20)
        c.request("GET", "/events")
        r = c.getresponse()
        times = []
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and len(times) < 400:
            line = r.fp.readline()
            if not line:
                break
            if line.startswith(b"data: "):
                m = re.search(rb'"t":([0-9.e+-]+)', line)
                if m:
                    times.append((time.monotonic(), float(m.group(1))))
            if stop.is_set():
                break
        c.close()
        viewers[n] = times

    # The mesh reader's fixture, under a name of another case than asked for.
    os.makedirs(os.path.join(work.root, "Meshes", "test"))
    shutil.copy(os.path.join(HERE, "fixtures", "tiny.msh"), os.path.join(work.root, "Meshes", "test", "Tiny.msh"))
    time.sleep(2)  # the world waits for its first viewer meanwhile
    stop = threading.Event()
    threads = []
    for n in range(15):
        viewers.append(None)
        threads.append(threading.Thread(target=viewer, args=(n,), daemon=True))
        threads[-1].start()
    d = chromium(work)
    try:
        from selenium.webdriver.common.by import By
        viewport(d, 1280, 800)
        d.get(serve.url)
        wait_for("the page", lambda: vessel(d, "Müller"))
        joined = time.monotonic()
        wait_for("destroyed", lambda: vessel(d, "Müller")["state"] == "destroyed", timeout=120)
        check("destroyed KOBA" not in story(d) and 'destroyed Müller landing at' in story(d),
              "the story names Müller: %s" % story(d)[-400:])
        wait_for("the burnt mesh", lambda: scene_of(d, "Müller")["parts"][1]["visible"]
                 and not scene_of(d, "Müller")["parts"][0]["visible"])
        banner = d.execute_script(
            "const t = document.querySelector('#hud text.hud-banner'), r = t && t.previousElementSibling;"
            "return t && [t.textContent, t.getBoundingClientRect().height, t.getAttribute('fill'), r.getAttribute('fill')]")
        check(banner and banner[0] == "DESTROYED !!!!" and banner[1] >= 20 and banner[2] == "#000000"
              and banner[3] == "#C80000", "the banner, large, black on red: %r" % banner)
        d.save_screenshot(work.path("destroyed.png"))
        press(d, "s")
        wait_for("S taken by Müller", lambda: "key Müller S taken" in story(d))
        mesh_reader(d)
        wait_for("every viewer had a second of frames", lambda: all(
            v is not None or t.is_alive() for v, t in zip(viewers, threads)) and time.monotonic() > joined + 2)
    except Exception:
        keep_page(work, d)
        raise
    finally:
        stop.set()
        d.quit()
        for t in threads:
            t.join(timeout=30)
        status = serve.stop()
    check(status == 0, "serve ends cleanly: %d" % status)
    first = min(times[0][1] for times in viewers if times)
    check(first < 1, "the clock waited for the first viewer (2 s after the start): it saw %.2f s first" % first)
    for n, times in enumerate(viewers):
        check(times, "viewer %d got frames" % n)
        late = [t for at, t in times if at > joined + 1]
        check(len(late) >= 10 and late == sorted(late), "viewer %d live with the page: %r" % (n, late[:20]))


def mesh_reader(d):
    """The page's mesh reader on the fixture, the animation of its groups, and
    the mesh route's names."""
    def run(js, *args):
        return d.execute_async_script("const done = arguments[arguments.length - 1];"
                                      "(async () => {" + js + "})().then(done, e => done('threw: ' + e.message));", *args)
    got = run("const m = koba.parseMesh(await (await fetch('/mesh/test%5Ctiny')).text());"
              "return [m.groups.length, Array.from(m.groups[0].positions), Array.from(m.groups[0].indices),"
              " m.groups[1].material, Array.from(m.groups[1].indices), m.materials.map(x => x.diffuse)];")
    check(got == [2, [0, 0, 0, 1, 0, 0, 0, 0, 2], [0, 1, 2], 2, [0, 1, 2, 0, 2, 3],
                  [[0.9, 0.5, 0.1, 1], [0.2, 0.3, 0.4, 0.5]]],
          "the fixture as written: %r" % (got,))
    # Shifted by (0, 0, 0.5), then scaled by 2 along z about the origin, over
    # states 0 to 1, the file showing state 1: at 0 a vertex's z is
    # (z - 0.5) / 2, at 0.5 it is (z - 0.25) * 0.75; at 1 it is as stored.
    anim = [{"state": 0, "initial": 1, "components": [
        {"mesh": 0, "groups": [0], "from": 0, "to": 1, "shift": [0, 0, 0.5]},
        {"mesh": 0, "groups": [0], "from": 0, "to": 1, "ref": [0, 0, 0], "scale": [1, 1, 2]}]}]
    for state, zs in ((0, [-0.25, -0.25, 0.75]), (0.5, [-0.1875, -0.1875, 1.3125]), (1, [0, 0, 2])):
        anim[0]["state"] = state
        got = run("const p = koba.animatedPositions(Float32Array.from([0, 0, 0, 1, 0, 0, 0, 0, 2]), 0, 0, arguments[0]);"
                  "return [p[2], p[5], p[8], koba.animatedPositions(p, 0, 1, arguments[0]) === p];", anim)
        check(got == zs + [True], "state %s: z %r (another group unmoved)" % (state, got))
    # What is not of the format is refused with its line.
    bad = [("MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 3\n", "mesh line 7: expected vertex indices"),
           ("MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n", "the file ends after line 5"),
           ("MSHX1\nGROUPS -1\n", "mesh line 2: expected a number of groups"),
           ("MSH\n", "mesh line 1: expected MSHX1")]
    for text, says in bad:
        got = run("koba.parseMesh(arguments[0]); return 'read';", text)
        check(says in got, "%r: %r" % (text, got))
    for name in ("..%5C..%5Cetc%5Cpasswd", "test%5C..%5Ctest%5Ctiny", "test%5Ctiny%00", "test%5Cnone"):
        status = run("return (await fetch('/mesh/' + arguments[0])).status;", name)
        check(status == 404, "no mesh for %s: %r" % (name, status))


CASES = {f.__name__: f for f in (play_demo_by_hand, refusals, report_offline, scene_plays_the_rescue,
                                  wreck_mueller_and_viewers)}

if __name__ == "__main__":
    sys.exit(main(CASES))
