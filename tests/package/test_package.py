"""The Debian package on this machine, with the real hosts: installed with
apt, its files where the install rules put them, run by the XScreenSaver
daemon as an unprivileged user and by xsecurelock, each showing the verse
block and the clock and ending our program when it stops; removed again
with nothing left behind.

It installs into the system, so it needs root (CI runs it as root on a
throw-away machine) and holds a lock so that two runs on one machine take
turns. Without root it exits with status 77, which ctest shows as skipped.

usage: TAVRIN_DEB=build/packages/tavrin-screensaver_<v>_<arch>.deb /usr/bin/python3 test_package.py
"""

import faulthandler
import fcntl
import signal
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x11", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "x11", "program"))

from cover_geometry import DARK_RED, L, CoverLayout  # noqa: E402
from saver_session import Picture, busy_bound, keep_picture  # noqa: E402
from x11harness import XServer, wait_until  # noqa: E402

PACKAGE = "tavrin-screensaver"
APP_DIR = "/usr/lib/tavrin-screensaver"
HACK = "/usr/libexec/xscreensaver/tavrin-screensaver"
DESCRIPTION = "/usr/share/xscreensaver/config/tavrin-screensaver.xml"
DOC_DIR = "/usr/share/doc/tavrin-screensaver"
PROGRAM = "Tavrin Screen Saver.scr"
EXPECTED_FILES = {
    APP_DIR + "/" + PROGRAM, APP_DIR + "/Clock.swf", APP_DIR + "/s14.mp3", APP_DIR + "/Scr11.inf",
    APP_DIR + "/licenses/OFL.txt", APP_DIR + "/licenses/FONT-NOTICE", APP_DIR + "/licenses/quran-json.txt",
    HACK, DESCRIPTION, DOC_DIR + "/copyright", DOC_DIR + "/changelog.gz",
}
USER = "nobody"
LOCK = "/tmp/tavrin-package-test.lock"
WAIT_FOR_DPKG = ["-o", "DPkg::Lock::Timeout=600"]


def ours():
    """Every path on the system that the package could have put there: the
    folders its files go to, searched for its name."""
    found = set()
    for pattern in ("/usr/lib/*tavrin*", "/usr/lib/*/*tavrin*", "/usr/libexec/*/*tavrin*",
                    "/usr/share/*/*tavrin*", "/usr/share/*/*/*tavrin*", "/etc/*tavrin*", "/etc/*/*tavrin*",
                    "/var/lib/dpkg/info/*tavrin*"):
        found.update(glob.glob(pattern))
    return found


def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None


def apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return subprocess.run(["apt-get", "-y", "-q"] + WAIT_FOR_DPKG + list(args), env=env, capture_output=True,
                          text=True, timeout=900)


def installed_program_pids(display):
    """Processes running the installed program on this display."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % entry) != APP_DIR + "/" + PROGRAM:
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        # Hosts may name the screen too (":1.0").
        if any(v == b"DISPLAY=" + display.encode() or v.startswith(b"DISPLAY=" + display.encode() + b".")
               for v in env):
            pids.append(int(entry))
    return pids


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("installing the package needs root; CI runs this test as root")
        deb = os.environ.get("TAVRIN_DEB")
        if not deb or not os.path.exists(deb):
            raise RuntimeError("no package to test: TAVRIN_DEB=%r" % deb)
        cls.lock = open(LOCK, "w")
        fcntl.flock(cls.lock, fcntl.LOCK_EX)
        if subprocess.run(["dpkg-query", "-W", PACKAGE], capture_output=True).returncode == 0:
            fcntl.flock(cls.lock, fcntl.LOCK_UN)
            raise unittest.SkipTest("%s is installed on this machine already; the test would remove it" % PACKAGE)
        cls.before = ours()
        cls.hack_dir_before = listing(os.path.dirname(HACK))
        cls.config_dir_before = listing(os.path.dirname(DESCRIPTION))
        result = apt("install", "--no-install-recommends", os.path.abspath(deb))
        if result.returncode != 0:
            raise RuntimeError("apt-get install failed:\n" + result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        try:
            result = apt("purge", PACKAGE)
            if result.returncode != 0:
                raise AssertionError("apt-get purge failed:\n" + result.stdout + result.stderr)
            left = ours() - cls.before
            if left:
                raise AssertionError("left behind after removal: %s" % sorted(left))
            if listing(os.path.dirname(HACK)) != cls.hack_dir_before or \
                    listing(os.path.dirname(DESCRIPTION)) != cls.config_dir_before:
                raise AssertionError("XScreenSaver's folders changed")
        finally:
            fcntl.flock(cls.lock, fcntl.LOCK_UN)
            cls.lock.close()

    def setUp(self):
        self.x = XServer(1024, 768).start()
        self.addCleanup(self.x.stop)
        self.user = pwd.getpwnam(USER)
        self.home = tempfile.mkdtemp(prefix="tavrin-host-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        os.chown(self.home, self.user.pw_uid, self.user.pw_gid)

    def as_user(self, args, extra_env=None, **popen_args):
        """Starts a program as the unprivileged user, with its own home."""
        env = {"HOME": self.home, "DISPLAY": self.x.display, "PATH": "/usr/bin:/bin", "USER": USER,
               "LOGNAME": USER}
        env.update(extra_env or {})
        command = ["setpriv", "--reuid=%d" % self.user.pw_uid, "--regid=%d" % self.user.pw_gid,
                   "--clear-groups", "--"] + args
        popen_args.setdefault("stdout", subprocess.DEVNULL)
        popen_args.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(command, env=env, cwd=self.home, **popen_args)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        return proc

    def wait_for_our_program(self):
        pids = wait_until(lambda: installed_program_pids(self.x.display), timeout=30, interval=0.1,
                          message="the installed program started by the host")
        self.assertEqual(len(pids), 1, "one copy for the one screen")
        pid = pids[0]
        self.assertEqual(os.stat("/proc/%d" % pid).st_uid, self.user.pw_uid)
        # The program entry started it from its own folder, where its font is.
        self.assertEqual(os.readlink("/proc/%d/cwd" % pid), APP_DIR)
        return pid

    def assert_cover_shown(self, name):
        layout = CoverLayout(1024, 768)

        def drawn():
            pic = Picture(self.x.screenshot())
            return pic if pic.count(L, layout.clock) > 100 and pic.count(DARK_RED, layout.label2) > 200 else None

        try:
            wait_until(drawn, timeout=30, interval=0.25, message="verse block and clock under " + name)
        except TimeoutError:
            keep_picture(Picture(self.x.screenshot()), "package-%s.ppm" % name)
            raise

    def assert_ends_soon(self, pid, why):
        started = time.monotonic()
        wait_until(lambda: not alive(pid), timeout=30, interval=0.02, message="our program gone after " + why)
        took = time.monotonic() - started
        print("%s: our program gone after %.3f s" % (why, took))
        # A second on a quiet machine.
        self.assertLess(took, busy_bound(1))

    def test_the_files_are_where_the_install_rules_put_them(self):
        listed = subprocess.run(["dpkg-query", "-L", PACKAGE], capture_output=True, text=True).stdout.split("\n")
        files = {p for p in listed if p and os.path.isfile(p)}
        self.assertEqual(files, EXPECTED_FILES)
        self.assertTrue(os.access(HACK, os.X_OK))
        self.assertTrue(os.access(APP_DIR + "/" + PROGRAM, os.X_OK))
        with open(DOC_DIR + "/copyright", encoding="utf-8") as f:
            copyright_text = f.read()
        for licence in ("License: OFL-1.1", "License: CC-BY-SA-4.0", "SIL OPEN FONT LICENSE Version 1.1",
                        "Attribution-ShareAlike 4.0 International"):
            self.assertIn(licence, copyright_text)

    def test_xscreensaver_runs_it_in_its_window_and_stops_it(self):
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("timeout: 0:30:00\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                    "dpmsEnabled: False\nmode: one\nselected: 0\nprograms: tavrin-screensaver --root \\n\n")
        os.chown(os.path.join(self.home, ".xscreensaver"), self.user.pw_uid, self.user.pw_gid)
        daemon = self.as_user(["xscreensaver", "-no-splash"])

        def command(*args):
            return self.as_user(["xscreensaver-command"] + list(args)).wait(timeout=30)

        wait_until(lambda: command("-time") == 0, timeout=30, interval=0.2, message="the daemon answering")
        self.assertEqual(command("-activate"), 0)
        pid = self.wait_for_our_program()
        self.assert_cover_shown("xscreensaver")
        self.assertEqual(command("-deactivate"), 0)
        self.assert_ends_soon(pid, "xscreensaver-command -deactivate")
        command("-exit")
        daemon.wait(timeout=30)

    def test_xsecurelock_runs_it_and_stops_it(self):
        # Unlocking takes a password through PAM, which this throw-away user
        # has not got; xsecurelock ends on SIGTERM as on an unlock, stopping
        # its savers the same way.
        locker = self.as_user(["xsecurelock"], {"XSECURELOCK_SAVER": HACK, "XSECURELOCK_NO_COMPOSITE": "1"})
        pid = self.wait_for_our_program()
        self.assert_cover_shown("xsecurelock")
        locker.terminate()
        locker.wait(timeout=30)
        self.assert_ends_soon(pid, "xsecurelock ended")


class Lintian(unittest.TestCase):
    def test_lintian_finds_no_errors(self):
        deb = os.environ.get("TAVRIN_DEB")
        result = subprocess.run(["lintian", "--pedantic", "--allow-root", deb], capture_output=True, text=True,
                                timeout=600)
        print(result.stdout, end="")
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertNotIn("E:", result.stderr)


def main():
    faulthandler.register(signal.SIGUSR1)
    result = unittest.main(verbosity=2, exit=False).result
    if result.failures or result.errors:
        sys.exit(1)
    if result.skipped:
        print("SKIPPED: " + "; ".join(sorted({reason for _, reason in result.skipped})))
        sys.exit(77)
    sys.exit(0)


if __name__ == "__main__":
    main()
