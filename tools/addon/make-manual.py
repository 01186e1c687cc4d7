#!/usr/bin/env python3
"""The player's manual, Doc/KOBA/KOBA.html: manual.html with its pictures
put in as data: the shelter rendered from the shipped meshes (koba-mesh) at
three states of its inflation, in its covers and burnt, and the HUD pages as
koba-sim draws them in the bundled scenarios. One file, nothing fetched.

Usage: make-manual.py --build BUILD --out FILE --work DIR"""
import argparse
import base64
import glob
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The HUD pages: marker, scenario, the frame's time (a frame koba-sim writes
# when the page changes), what the picture shows.
HUD_PAGES = [
    ("hud-inflating", "Rescue on the Moon", "12.00", "While it unfolds"),
    ("hud-ingress", "Rescue on the Moon", "20.00", "Up, nobody aboard"),
    ("hud-status", "Rescue on the Moon", "44.00", "Four aboard, one selected"),
    ("hud-cryo", "Rescue on the Moon", "47.00", "Asleep, a key refused"),
    ("hud-heating", "Burn-up", "325.00", "Falling into the atmosphere"),
    ("hud-destroyed", "Burn-up", "last", "Destroyed"),
]
# The shelter: marker, koba-mesh render's arguments, caption.
SHELTER_PICTURES = [
    ("shelter-covers", ["0", "covers"], "In its covers, as it arrives"),
    ("shelter-folded", ["0"], "Folded (the covers thrown off)"),
    ("shelter-half", ["0.5"], "Half unfolded"),
    ("shelter-unfolded", ["1"], "Unfolded"),
    ("shelter-burnt", ["1", "wreck"], "Burnt"),
    ("shelter-front", ["1", "front"], "The front: the docking port round the door, the camera, lights 1 and 2"),
]


def data_uri(path, kind):
    with open(path, "rb") as f:
        return f"data:{kind};base64," + base64.b64encode(f.read()).decode()


def figure(uri, caption, cls):
    return f'<figure class="{cls}"><img src="{uri}" alt="{caption}"><figcaption>{caption}</figcaption></figure>'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    # koba-sim runs write into their root: a copy of the build's.
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(os.path.join(build, "root"), root)
    with open(os.path.join(HERE, "manual.html"), encoding="utf-8") as f:
        page = f.read()

    pictures = {}
    for marker, args, caption in SHELTER_PICTURES:
        out = os.path.join(work, marker + ".png")
        subprocess.run([os.path.join(build, "bin", "koba-mesh"), "render", root, os.path.join(root, "Meshes"),
                        args[0], out] + args[1:], check=True)
        pictures[marker] = figure(data_uri(out, "image/png"), caption, "shelter")

    frames = {}
    for scenario in sorted({p[1] for p in HUD_PAGES}):
        hud = scenario.replace(" ", "-")
        subprocess.run([os.path.join(build, "bin", "koba-sim"), "run", scenario, "--root", root, "--out", work,
                        "--hud-dir", hud, "--hud-size", "640x480", "--quiet"], check=True, stdout=subprocess.DEVNULL)
        frames[scenario] = sorted(glob.glob(os.path.join(work, hud, "hud-*.svg")))
    for marker, scenario, time, caption in HUD_PAGES:
        files = frames[scenario]
        path = files[-1] if time == "last" else os.path.join(work, scenario.replace(" ", "-"), f"hud-{time}.svg")
        if path not in files:
            sys.exit(f"make-manual: no HUD frame {path}")
        pictures[marker] = figure(data_uri(path, "image/svg+xml"), caption, "hud")

    for marker, html in pictures.items():
        tag = f"<!--{marker}-->"
        if tag not in page:
            sys.exit(f"make-manual: manual.html has no {tag}")
        page = page.replace(tag, html)
    if "<!--" in page.replace("<!--/", ""):
        left = page[page.index("<!--"):][:40]
        sys.exit(f"make-manual: a picture marker was not filled: {left}")
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
