"""Start-up of the real program: the switches that start the full-screen
cover, the titles of a first and a second instance and the immediate end
of a third, and the end without a display.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_startup.py
"""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from cover_geometry import D, K, L
from host_window import HeldSelection
from saver_session import (Picture, ProgramCopy, Run, SaverTest, XServer, busy_bound, main, title, wait_until,
                           window_manager_available)

SINGLE_INSTANCE_TITLE = "Lumarest/S"


class FullScreenStart(SaverTest):
    def end_with_escape(self, run):
        self.x.key("Escape")
        self.assertEqual(run.wait_exit(30), 0)
        self.assertEqual(run.windows(), [], "a window left behind")

    def test_full_screen_switches_cover_the_screen_under_an_empty_title(self):
        for args in (["/s"], ["/S"], ["-s"], ["x"], []):
            with self.subTest(args=args):
                run = self.start(*args)
                window = run.wait_cover()
                g = self.x.geometry(window)
                self.assertEqual((g.abs_x, g.abs_y, g.width, g.height, g.map_state),
                                 (0, 0, self.width, self.height, "IsViewable"))
                self.assertEqual(title(self.x, window), "")
                self.end_with_escape(run)

    def test_input_while_the_program_starts_ends_it(self):
        # Before the cover is shown a key or a click goes to another window;
        # the user who touched the machine still expects it to go. The start
        # is held back before its window exists by another start that holds
        # the start lock (a selection of the display), and released after
        # the input.
        for name, act in (("Esc", lambda: self.x.key("Escape")), ("a click", lambda: self.x.click(1))):
            with self.subTest(name):
                copy = self.program_copy()
                base = "_TAVRIN_INSTANCE_%d_%s" % (os.getuid(), re.sub(r"[^A-Za-z0-9.-]", "_", copy.name))
                lock = HeldSelection(self.x, base + "_START")
                self.addCleanup(lock.release)
                run = self.start("/s", copy=copy)
                # The program names its instance slots once it has loaded and
                # connected, just before it waits for the lock: input from
                # then on is input since it started, however long a busy
                # machine took to load it.
                wait_until(lambda: lock.atom_exists(base + "_RUNNING_0"), timeout=60,
                           message="the start to reach its lock")
                time.sleep(0.2)
                self.assertEqual(run.trace.entries(), [], "the start was not held back")
                act()
                lock.release()
                self.assertEqual(run.wait_exit(30), 0, "still running after %s" % name)
                self.assertEqual(run.windows(), [], "a window left behind")

    def test_three_simultaneous_starts_give_one_plain_cover_one_titled_and_one_end(self):
        copy = self.program_copy()
        outcomes = []
        for _ in range(20):
            runs = [self.start("/s", copy=copy) for _ in range(3)]
            ended = [r for r in runs if wait_until(lambda: r.proc.poll() is not None or r.trace.find("caption Label6"),
                                                   timeout=60, message="each start settled") and not r.running()]
            covers = [r for r in runs if r not in ended]
            titles = sorted(title(self.x, r.wait_cover()) for r in covers)
            outcomes.append((len(ended), titles))
            for r in ended:
                self.assertEqual((r.proc.returncode, r.trace.entries()), (0, []), "the third made a window")
            for r in covers:
                r.proc.terminate()
                r.wait_exit(30)
        self.assertEqual(outcomes, [(1, ["", SINGLE_INSTANCE_TITLE])] * 20)

    def test_a_second_instance_takes_the_title_and_a_third_ends_at_once(self):
        copy = self.program_copy()
        first = self.start("/s", copy=copy)
        first_window = first.wait_cover()
        second = self.start("/s", copy=copy)
        second_window = second.wait_cover()
        self.assertEqual(title(self.x, first_window), "")
        self.assertEqual(title(self.x, second_window), SINGLE_INSTANCE_TITLE)

        started = time.monotonic()
        third = self.start("/s", copy=copy)
        self.assertEqual(third.wait_exit(30), 0)
        self.assertLess(time.monotonic() - started, busy_bound(2), "the third instance lingered")
        self.assertEqual(third.stderr_lines(), [])
        self.assertEqual(third.trace.entries(), [], "the third instance created its cover window")
        self.assertTrue(first.running() and second.running())

        # Each click ends one cover (which one is the window system's
        # business: the first one holds the pointer), the next the other.
        self.x.mouse_move(200, 600)
        self.x.click(1)
        wait_until(lambda: not (first.running() and second.running()), timeout=60, message="one cover to end")
        time.sleep(0.3)
        self.assertTrue(first.running() or second.running(), "one click ended both covers")
        self.x.click(1)
        self.assertEqual((first.wait_exit(30), second.wait_exit(30)), (0, 0))
        self.assertEqual(first.windows() + second.windows(), [])


class ClockMovieThatCannotBePlayed(SaverTest):
    def test_a_named_pipe_or_a_broken_movie_leaves_the_clock_out_and_says_why_once(self):
        cases = {
            "named pipe": (None, "not a regular file"),
            "broken": (b"FWS\x07" + b"\x00" * 40, "."),
        }
        for name, (content, reason) in cases.items():
            with self.subTest(name):
                copy = self.program_copy(omit=("Clock.swf",))
                path = os.path.join(copy.folder, "Clock.swf")
                if content is None:
                    os.mkfifo(path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                run = self.start("/s", copy=copy)
                run.wait_cover()
                self.assertRegex(run.trace.wait_for("movie error")[2], reason)
                self.assert_stays_running(run, 0.5)
                self.x.key("Escape")
                self.assertEqual(run.wait_exit(30), 0)
                lines = run.stderr_lines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("Tavrin Screen Saver: "), lines)


class UnderAWindowManager(SaverTest):
    needs_server = False

    def setUp(self):
        if not window_manager_available():
            self.skipTest("no window manager installed")
        self.x = XServer(self.width, self.height, window_manager=True).start()
        self.addCleanup(self.x.stop)

    def test_the_cover_goes_over_other_windows_and_the_dialog_keeps_its_size(self):
        self.x.spawn(["xlogo", "-name", "underneath", "-geometry", "%dx%d+0+0" % (self.width, self.height)])
        self.x.wait_for_window("underneath")
        run = self.start("/s")
        window = run.wait_cover()
        g = self.x.geometry(window)
        self.assertEqual((g.abs_x, g.abs_y, g.width, g.height), (0, 0, self.width, self.height))
        # The frame's corner, not the window underneath, shows on the screen.
        wait_until(lambda: [Picture(self.x.screenshot()).pixel(i, i) for i in range(3)] == [K, D, L],
                   timeout=60, message="the cover on top")
        self.x.key("Escape")
        self.assertEqual(run.wait_exit(30), 0)

        run = self.start("/c")
        window = run.wait_for_window()
        g = self.x.geometry(window)
        self.assertEqual((g.width, g.height), (416, 224))
        self.assertNotEqual(self.x.parent(window), self.x.root_window(), "not framed by the window manager")
        self.x.key("Return")
        self.assertEqual(run.wait_exit(30), 0)


class NoDisplay(unittest.TestCase):
    def setUp(self):
        self.copy = ProgramCopy()
        self.addCleanup(self.copy.remove)

    def run_with(self, env):
        return subprocess.run([self.copy.path, "/s"], env=env, cwd=self.copy.folder, capture_output=True,
                              text=True, timeout=30)

    def test_without_a_display_the_program_ends_with_status_1_and_one_line(self):
        unset = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        # A display number with no server behind it.
        number = next(n for n in range(5000 + os.getpid() % 1000, 7000)
                      if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        for name, env in (("unset", unset), ("dead", dict(unset, DISPLAY=":%d" % number))):
            with self.subTest(display=name):
                result = self.run_with(env)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)



class UserRun(Run):
    """The program started as another, unprivileged user."""

    user = None

    def spawn(self, args, env, cwd):
        os.chmod(self.copy.folder, 0o755)
        os.chmod(self.trace.path, 0o666)
        env = dict(env, HOME="/nonexistent", USER=self.user.pw_name, LOGNAME=self.user.pw_name)
        return self.x.spawn(["setpriv", "--reuid=%d" % self.user.pw_uid, "--regid=%d" % self.user.pw_gid,
                             "--clear-groups", "--"] + args, env=env, cwd=cwd)


class StartLockOfAnUnprivilegedUser(SaverTest):
    """Five simultaneous full-screen starts as an unprivileged user give one
    plain cover, one titled, three ends, whatever state the user's runtime
    folder and /tmp are in, and leave no file behind."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("starting as another user needs root")
        super().setUp()
        self.user = pwd.getpwnam("nobody")
        self.tmp_folder = "/tmp/tavrin-%d" % self.user.pw_uid

    def arrange(self, case, undo):
        """Sets up the case, adding its undoing to `undo`; returns the
        environment and the folder to watch."""
        uid, gid = self.user.pw_uid, self.user.pw_gid
        if case == "read-only runtime folder":
            runtime = tempfile.mkdtemp(prefix="runtime-")
            undo.append(lambda: shutil.rmtree(runtime, True))
            os.chown(runtime, uid, gid)
            os.chmod(runtime, 0o500)
            return {"XDG_RUNTIME_DIR": runtime}, runtime
        folder = self.tmp_folder
        self.assertFalse(os.path.lexists(folder), "%s is there already" % folder)
        undo.append(lambda: os.unlink(folder) if os.path.isfile(folder) else shutil.rmtree(folder, True))
        if case == "a file where the folder goes":
            open(folder, "w").close()
        elif case == "the folder made by another user, open to all":
            os.mkdir(folder)
            os.chmod(folder, 0o777)
        else:
            os.mkdir(folder, 0o700)
            for name in ("tavrin.start", "tavrin.running"):
                os.symlink("/nonexistent/" + name, os.path.join(folder, name))
            os.mkdir(os.path.join(folder, "tavrin-lock"))
            open(os.path.join(folder, "tavrin-root"), "w").close()
            os.chown(folder, uid, gid)
        return {}, folder

    @staticmethod
    def listing(folder):
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else os.path.lexists(folder)

    def test_five_simultaneous_starts_whatever_the_folders(self):
        cases = ("read-only runtime folder", "a file where the folder goes",
                 "the folder made by another user, open to all",
                 "lock files that are links, folders and another user's files")
        UserRun.user = self.user
        for case in cases:
            with self.subTest(case):
                undo = []
                try:
                    env, watched = self.arrange(case, undo)
                    before = (self.listing(watched), self.listing(self.tmp_folder))
                    copy = self.program_copy()
                    runs = [UserRun(self.x, copy, ["/s"], env=env) for _ in range(5)]
                    for r in runs:
                        wait_until(lambda: r.proc.poll() is not None or r.trace.find("caption Label6"), timeout=30,
                                   message="each start settled")
                    ended = [r for r in runs if r.proc.poll() is not None]
                    covers = [r for r in runs if r not in ended]
                    titles = sorted(title(self.x, r.wait_cover()) for r in covers)
                    self.assertEqual([r.proc.returncode for r in ended], [0, 0, 0])
                    self.assertEqual(titles, ["", SINGLE_INSTANCE_TITLE])
                    for r in covers:
                        r.proc.terminate()
                        r.wait_exit(30)
                    after = (self.listing(watched), self.listing(self.tmp_folder))
                    self.assertEqual(after, before, "files left behind")
                finally:
                    for step in reversed(undo):
                        step()

if __name__ == "__main__":
    main()
