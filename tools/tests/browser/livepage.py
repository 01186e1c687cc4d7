"""Helpers of the browser tests: a private copy of the simulator root, a
koba-sim serve session on a free loopback port, and a real headless Chromium
driven through Selenium, started so that it fetches nothing from elsewhere.

The environment (set by CTest) names koba-sim (KOBA_SIM) and the root
(KOBA_ROOT). Everything is written into one temporary folder, removed when
the case passes and kept for a look when it fails.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SIM = os.environ.get("KOBA_SIM", "")
ROOT = os.environ.get("KOBA_ROOT", "")
SKIP_STATUS = 77


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class Work:
    """The case's temporary folder, with a private root copy in it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="koba-browser-")
        self.root = os.path.join(self.dir, "root")
        shutil.copytree(ROOT, self.root, ignore=shutil.ignore_patterns("Sonex_Log.txt", "ZEmotmp*.cfg"))

    def path(self, *parts):
        return os.path.join(self.dir, *parts)


class Serve:
    """koba-sim serve SCENARIO in the work folder; stdout and stderr in files."""

    def __init__(self, work, scenario, *args):
        self.work = work
        self.stdout_path = work.path("live.txt")
        self.stderr_path = work.path("serve-stderr.txt")
        self.args = [SIM, "serve", scenario, "--root", work.root, "--port", "0", *args]
        self.proc = subprocess.Popen(self.args, cwd=work.dir, stdout=open(self.stdout_path, "wb"),
                                     stderr=open(self.stderr_path, "wb"))
        self.url = None
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and self.proc.poll() is None:
            m = re.search(r"live at (http://127\.0\.0\.1:(\d+)/)", self.stderr())
            if m:
                self.url, self.port = m.group(1), int(m.group(2))
                return
            time.sleep(0.05)
        raise Failure("koba-sim serve did not say where it listens:\n" + self.stderr())

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def transcript(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stop(self):
        """Ctrl-C, as a user ends it; the exit status."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
        try:
            return self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure("koba-sim serve did not end on Ctrl-C")


def chromium(work, resolver_rules=None, window="1400,1100"):
    """A fresh headless Chromium. Without a name mapped, every host name
    fails to resolve, so nothing can be fetched from elsewhere."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        raise Skipped("python3-selenium is not installed")
    browser = shutil.which("chromium") or "/usr/bin/chromium"
    driver_bin = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not (os.path.exists(browser) and os.path.exists(driver_bin)):
        raise Skipped("chromium or chromium-driver is not installed")
    o = webdriver.ChromeOptions()
    o.binary_location = browser
    # WebGL without a GPU: SwiftShader, the software renderer Chromium has.
    for flag in ("--headless", "--disable-gpu", "--use-gl=angle", "--use-angle=swiftshader",
                 "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=" + window,
                 "--user-data-dir=" + work.path("chromium-profile"),
                 "--host-resolver-rules=" + (resolver_rules or "") + ("," if resolver_rules else "") +
                 "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        o.add_argument(flag)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=driver_bin, log_path=work.path("chromedriver.log"))
    return webdriver.Chrome(service=service, options=o)


def viewport(d, width, height):
    """The page's viewport at exactly width x height CSS pixels (a headless
    window is at least 500 wide)."""
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})


def wait_for(what, cond, timeout=60, every=0.05):
    """Polls cond() until it gives something true; fails naming what."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = cond()
        except Exception as e:  # the page between two states
            last = e
        if last and not isinstance(last, Exception):
            return last
        time.sleep(every)
    raise Failure("waited %d s for %s; last: %r" % (timeout, what, last))


def main(cases):
    """Runs the case named on the command line: 0 passed, 1 failed, 77 skipped."""
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print("usage: %s CASE (%s)" % (sys.argv[0], ", ".join(sorted(cases))))
        return 2
    if not SIM or not ROOT:
        print("KOBA_SIM and KOBA_ROOT must name koba-sim and the root")
        return 2
    work = Work()
    try:
        cases[sys.argv[1]](work)
    except Skipped as e:
        print("SKIPPED: %s" % e)
        shutil.rmtree(work.dir, ignore_errors=True)
        return SKIP_STATUS
    except Failure as e:
        print("FAILED: %s\nwork folder kept: %s" % (e, work.dir))
        return 1
    except Exception:  # the browser or the driver gave up
        import traceback
        traceback.print_exc()
        print("FAILED\nwork folder kept: %s" % work.dir)
        return 1
    shutil.rmtree(work.dir, ignore_errors=True)
    return 0
