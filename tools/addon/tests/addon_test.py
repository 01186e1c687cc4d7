#!/usr/bin/env python3
"""The add-on's zip as a player unpacks it: every file that the module, its
class files and its scenarios name is there, at the path the simulator
resolves (Windows paths, letters in any case), and nothing else is.

Usage: addon_test.py ZIP BUILD REAL_SCENARIOS
  ZIP             what make-addon.sh wrote; a KOBA-*-without-module.zip
                  lacks Modules/TarnKoba.dll by its name, and says so
  BUILD           the build (koba-sim, koba-mesh, its root) whose module
                  is asked what it names
  REAL_SCENARIOS  scenario files of the simulator itself: the classes they
                  name are the ones a stock installation has"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP, BUILD, REAL = (sys.argv.pop(1) for _ in range(3)) if len(sys.argv) >= 4 else (None, None, None)
SHIP_LINE = re.compile(rb"^([^\s:]+)(?::(\S+))?\s*$")


def win_path(path):
    """A path as the module or a class file writes it, as the zip holds it."""
    return path.replace("\\", "/").lower()


def ship_classes(path):
    """The classes of a scenario's BEGIN_SHIPS block."""
    classes, in_ships, in_ship = [], False, False
    with open(path, "rb") as f:
        for raw in f.read().splitlines():
            line = raw.strip()
            if line == b"BEGIN_SHIPS":
                in_ships = True
            elif line == b"END_SHIPS":
                in_ships = False
            elif in_ships and not in_ship and line:
                m = SHIP_LINE.match(line)
                if m and m.group(2):
                    classes.append(m.group(2).decode("cp1252"))
                in_ship = True
            elif in_ship and line == b"END":
                in_ship = False
    return classes


def class_keys(path):
    keys = {}
    with open(path, encoding="cp1252") as f:
        for line in f:
            line = line.split(";")[0]
            if "=" in line:
                k, v = line.split("=", 1)
                keys[k.strip().lower()] = v.strip()
    return keys


class Addon(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="addon-test.", dir=os.path.dirname(os.path.abspath(ZIP)))
        cls.unpacked = os.path.join(cls.work, "simulator")
        with zipfile.ZipFile(ZIP) as z:
            z.extractall(cls.unpacked)
        cls.files = {}
        for path in glob.glob(os.path.join(cls.unpacked, "**"), recursive=True):
            if os.path.isfile(path):
                rel = os.path.relpath(path, cls.unpacked).replace(os.sep, "/")
                cls.files[rel.lower()] = rel
        cls.without_module = ZIP.endswith("-without-module.zip")
        # What the module asks for, from a shelter in the stand-in: its
        # meshes, the covers it creates and the sounds it names, awake and
        # asleep ("Rescue on the Moon" sleeps at 45 s).
        root = os.path.join(cls.work, "root")
        shutil.copytree(os.path.join(BUILD, "root"), root)
        names = subprocess.run([os.path.join(BUILD, "bin", "koba-mesh"), "names", root], check=True,
                               capture_output=True, text=True).stdout.split()
        cls.module_meshes = names
        transcript = subprocess.run([os.path.join(BUILD, "bin", "koba-sim"), "run", "Rescue on the Moon", "--root",
                                     root, "--out", cls.work, "--until", "46"], check=True, capture_output=True,
                                    text=True).stdout
        cls.module_classes = sorted(set(re.findall(r"\] create \S+ (TARN\\Bin\\\S+)$", transcript, re.M)))
        cls.module_sounds = sorted(set(re.findall(r"(Sound\\KOBA\\\w+\.wav)", transcript)))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def has(self, path):
        return path.lower() in self.files

    def named(self):
        """Every file something in the add-on names, with who names it."""
        named = {}
        classes = {rel: class_keys(os.path.join(self.unpacked, rel)) for low, rel in self.files.items()
                   if low.startswith("config/vessels/") and low.endswith(".cfg")}
        for rel, keys in classes.items():
            if "module" in keys:
                named["modules/" + keys["module"].lower() + ".dll"] = rel
            if "meshname" in keys:
                named["meshes/" + win_path(keys["meshname"]) + ".msh"] = rel
        for mesh in self.module_meshes:
            named["meshes/" + win_path(mesh) + ".msh"] = "the module's meshes"
        for cls_name in self.module_classes:
            named["config/vessels/" + win_path(cls_name) + ".cfg"] = "the covers the module creates"
        for sound in self.module_sounds:
            named[win_path(sound)] = "the module's sounds"
        # The wake-up area's signal, which the crew add-on plays, beside them.
        named["sound/koba/action_activated.wav"] = "the wake-up area"
        named["config/vessels/koba.cfg"] = "the scenarios' shelter class"
        return named

    def test_the_module_was_asked(self):
        # The checks below stand on these: an empty answer would pass them.
        self.assertEqual(sorted(self.module_meshes), ["tarn\\koba", "tarn\\koba_fired"])
        self.assertEqual(self.module_classes, ["TARN\\Bin\\KOBA_CargoLeft", "TARN\\Bin\\KOBA_CargoRight"])
        self.assertEqual(self.module_sounds, ["Sound\\KOBA\\aircond.wav", "Sound\\KOBA\\aircondcryo.wav"])

    def test_every_named_file_is_there(self):
        for path, by in sorted(self.named().items()):
            with self.subTest(path):
                if path == "modules/tarnkoba.dll" and self.without_module:
                    print(f"addon test: {ZIP} has no {path} (named by {by}): built without the module",
                          file=sys.stderr)
                    continue
                self.assertTrue(self.has(path), f"{path}, named by {by}, is not in the zip")

    def test_nothing_else(self):
        expected = set(self.named())
        expected |= {low for low in self.files if low.startswith("scenarios/koba/") and low.endswith(".scn")}
        expected.add("doc/koba/koba.html")
        self.assertEqual(sorted(set(self.files) - expected), [])

    def test_scenarios_name_only_the_shelter_and_stock_classes(self):
        stock = {c.lower() for path in glob.glob(os.path.join(REAL, "*.scn")) for c in ship_classes(path)}
        self.assertIn("shuttlea", stock)
        scenarios = [rel for low, rel in self.files.items() if low.startswith("scenarios/koba/")]
        self.assertGreaterEqual(len(scenarios), 3)
        for rel in scenarios:
            with self.subTest(rel):
                classes = ship_classes(os.path.join(self.unpacked, rel))
                self.assertIn("KOBA", classes)
                for c in classes:
                    self.assertTrue(self.has("config/vessels/" + win_path(c) + ".cfg") or c.lower() in stock,
                                    f"{rel} names the class {c}, which neither the add-on nor the simulator has")

    def test_the_manual_fetches_nothing(self):
        with open(os.path.join(self.unpacked, self.files["doc/koba/koba.html"]), encoding="utf-8") as f:
            page = f.read()
        self.assertNotRegex(page, r"""(src|href)=["'](?!data:|#)""")
        self.assertGreaterEqual(page.count('src="data:image/png;base64,'), 6)
        self.assertGreaterEqual(page.count('src="data:image/svg+xml;base64,'), 6)


if __name__ == "__main__":
    unittest.main()
