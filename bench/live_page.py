#!/usr/bin/env python3
"""make bench: the live page at 1x in a headless Chromium at 1280x800, its
3D scene drawing. Prints three numbers: the median time in ms from a key
taken by the page to the first drawn frame with the HUD message it causes,
the HUD frames drawn a second, and the scene's frames a second (none:
"none", when the browser has no WebGL). A measurement, not a test: it
depends on the machine.

  bench/live_page.py KOBA_SIM ROOT
"""
import os
import statistics
import sys
import time

os.environ["KOBA_SIM"], os.environ["KOBA_ROOT"] = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "tests", "browser"))
import livepage  # noqa: E402
from livepage import Serve, Work, chromium, wait_for  # noqa: E402

PRESSES = 20


def main():
    work = Work()
    serve = Serve(work, "Rescue on the Moon", "--no-timeline")
    d = None
    try:
        d = chromium(work)
        livepage.viewport(d, 1280, 800)
        d.get(serve.url)
        world = lambda: d.execute_script("return window.koba.world")
        send = lambda c: d.execute_async_script(
            "const done = arguments[arguments.length - 1]; window.koba.send(arguments[0]).then(done);", c)
        wait_for("the page", world)
        # One aboard, quickly, then real time.
        send({"cmd": "timeaccel", "x": 10})
        wait_for("inflated", lambda: "INGRESS CREW TO RESCUE" in d.execute_script(
            "return document.getElementById('hud').textContent"), timeout=120)
        send({"cmd": "walker", "name": "Bob", "age": 35, "pulse": 70, "weight": 80, "vessel": "KOBA1"})
        wait_for("Bob aboard", lambda: any(v["name"] == "KOBA1" and v.get("aboard") == 1 for v in world()["vessels"]),
                 timeout=120)
        send({"cmd": "timeaccel", "x": 1})
        wait_for("1x", lambda: world()["accel"] == 1)

        # Frames a second from the median time between two frames, over 5 s:
        # a frame drawn late and the next one early do not count as a loss,
        # a frame never drawn doubles its interval.
        scene = lambda: d.execute_script("return window.koba.scene && window.koba.scene.stats().frames")
        first, began = scene(), time.monotonic()
        time.sleep(5)
        times = d.execute_script("return window.koba.frameTimes")[-100:]
        fps = 1000 / statistics.median(b - a for a, b in zip(times, times[1:]))
        last = scene()
        scene_fps = "none" if last is None else "%.1f" % ((last - first) / (time.monotonic() - began))

        # S and 1 by turns: each puts a message of its own on the HUD.
        from selenium.webdriver.common.action_chains import ActionChains
        messages = {"s": "1 souls aboard ship KOBA1", "1": "Selected for EVA or Transfer"}
        latencies = []
        for i in range(PRESSES):
            key = "s" if i % 2 == 0 else "1"
            n = d.execute_script("return window.koba.keyTimes.length")
            ActionChains(d).send_keys(key).perform()
            pressed = wait_for("the key taken", lambda: d.execute_script(
                "return window.koba.keyTimes.length > arguments[0] && window.koba.keyTimes[arguments[0]]", n))
            drawn = wait_for("its message", lambda: next((e[2] for e in d.execute_script("return window.koba.hudLog")
                                                          if e[2] >= pressed and messages[key] in e[1]), None))
            latencies.append(drawn - pressed)
            time.sleep(0.13 * (i % 3))  # presses at different points of a step
        print("%.1f %.1f %s" % (statistics.median(latencies), fps, scene_fps))
    finally:
        if d:
            d.quit()
        serve.stop()
        import shutil
        shutil.rmtree(work.dir, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except livepage.Skipped as e:
        print("skipped %s" % e)
