#!/usr/bin/env python3
"""The shelter's sounds as the build made them: the format the sound add-on
plays, their lengths and levels, and that the two hums loop without a seam.

Usage: sound_test.py SOUNDDIR (the folder with aircond.wav, ...)."""
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

SOUNDS = sys.argv.pop(1) if len(sys.argv) > 1 else None


def read(name):
    with wave.open(f"{SOUNDS}/{name}", "rb") as w:
        params = w.getparams()
        frames = w.readframes(w.getnframes())
    samples = struct.unpack(f"<{len(frames) // 2}h", frames) if params.sampwidth == 2 else ()
    return params, [s / 32768.0 for s in samples]


def db(x):
    return 20 * math.log10(max(x, 1e-12))


def rms(xs):
    return math.sqrt(sum(x * x for x in xs) / len(xs))


def seam_ratio(xs):
    """How large the step from the last sample back to the first is, against
    the steps between neighbouring samples inside the file (their RMS)."""
    steps = [b - a for a, b in zip(xs, xs[1:])]
    return abs(xs[0] - xs[-1]) / rms(steps)


class Sounds(unittest.TestCase):
    def test_format_the_sound_addon_plays(self):
        for name in ("aircond.wav", "aircondcryo.wav", "action_activated.wav"):
            with self.subTest(name):
                p, _ = read(name)
                self.assertEqual(p.comptype, "NONE")
                self.assertEqual(p.sampwidth, 2)  # 16-bit PCM
                self.assertGreaterEqual(p.framerate, 22050)
                self.assertEqual(p.nchannels, 1)

    def test_lengths_and_levels(self):
        p, hum = read("aircond.wav")
        pc, cryo = read("aircondcryo.wav")
        ps, signal = read("action_activated.wav")
        # A loop of a few seconds, the cryogenic one as long.
        self.assertTrue(2.0 <= len(hum) / p.framerate <= 10.0)
        self.assertEqual(len(cryo), len(hum))
        self.assertTrue(0.2 <= len(signal) / ps.framerate <= 1.5)
        # A hum to hear in the background, never clipped; the cryogenic
        # machine clearly quieter; the signal loud but short of full scale.
        self.assertTrue(-30 <= db(rms(hum)) <= -10, db(rms(hum)))
        self.assertLess(db(max(map(abs, hum))), -1)
        self.assertGreaterEqual(db(rms(hum)) - db(rms(cryo)), 6)
        self.assertGreater(db(rms(cryo)), -40)
        self.assertTrue(-6 <= db(max(map(abs, signal))) <= -1)
        # The signal starts and ends in silence (no click).
        self.assertLess(abs(signal[0]), 0.01)
        self.assertLess(abs(signal[-1]), 0.01)

    def test_hums_loop_without_a_seam(self):
        for name in ("aircond.wav", "aircondcryo.wav"):
            with self.subTest(name):
                p, xs = read(name)
                # The step across the seam is one like any other...
                self.assertLess(seam_ratio(xs), 4)
                # ...and the loop neither fades in nor out at its ends.
                tenth = p.framerate // 10
                self.assertLess(abs(db(rms(xs[:tenth])) - db(rms(xs[-tenth:]))), 3)
                # The measure tells: the same sound cut at another place,
                # a fifth of the way in, has a seam.
                cut = xs[len(xs) // 5 + 37:] + xs[:len(xs) // 10]
                self.assertGreater(seam_ratio(cut), 4)


    def test_made_again_the_same_bytes(self):
        # The add-on's files are the same on every machine and every build:
        # nothing random (sox's dither) goes into them.
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "make-sounds.sh")
        with tempfile.TemporaryDirectory() as again:
            subprocess.run([script, again], check=True, stdout=subprocess.DEVNULL)
            for name in ("aircond.wav", "aircondcryo.wav", "action_activated.wav"):
                with open(f"{SOUNDS}/{name}", "rb") as a, open(f"{again}/{name}", "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} made twice differs")


if __name__ == "__main__":
    unittest.main()
