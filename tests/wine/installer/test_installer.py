"""Tavrin Screen Saver.exe under Wine: the batch file it writes, byte for
byte, with the environment each case gives it; that the batch file runs
hidden and hands its line to rundll32.exe (a stand-in of the test's own,
first on the search path, records its command line); that the installer
does not wait for it; and how it reports a batch file it cannot write."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import windows_files  # noqa: E402
from wineharness import Wine, XServer, visible_windows, wait_until  # noqa: E402

INSTALL_COMMAND = "rundll32.exe desk.cpl,InstallScreenSaver %l /"
NO_BOX = {"TAVRIN_INSTALLER_NO_MESSAGE_BOX": "1"}


def batch_bytes(windir):
    text = windir[:2] + "\r\n" + INSTALL_COMMAND + windir + "\\System32\\Tavrin Screen Saver.scr\r\n"
    return text.encode("ascii")


def tree(folder):
    """Every file below `folder` with its bytes, and every folder."""
    found = {}
    for here, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.join(here, name)] = None
        for name in files:
            with open(os.path.join(here, name), "rb") as f:
                found[os.path.join(here, name)] = f.read()
    return found


class InstallerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.x = XServer(800, 600).start()
        try:
            cls.wine = Wine(cls.x, "installer")
        except BaseException:
            cls.x.stop()
            raise
        # Drive D: is a scratch folder the tests look into.
        cls.d = tempfile.mkdtemp(prefix="drive-d-", dir=cls.wine.prefix)
        cls.wine.map_drive("d", cls.d)
        cls.logs = tempfile.mkdtemp(prefix="stub-logs-", dir=cls.wine.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.wine.stop()
        cls.x.stop()

    def run_installer(self, settings, unset=(), cwd="D:\\", env=None, hold_ms=None):
        """Runs the installer through with_env with these Windows variables.
        Returns (status, output, stub log path, seconds it took)."""
        fd, log = tempfile.mkstemp(suffix=".txt", dir=self.logs)
        os.close(fd)
        os.unlink(log)
        args = [windows_files.helper("with_env.exe"), "-C", cwd]
        for name in unset:
            args += ["-u", name]
        args += ["%s=%s" % item for item in settings.items()]
        args += ["--", self.wine.windows_path(windows_files.installer())]
        extra = {"WINEPATH": self.wine.windows_path(windows_files.helper("")),
                 "TAVRIN_STUB_LOG": self.wine.windows_path(log)}
        if hold_ms:
            extra["TAVRIN_STUB_HOLD_MS"] = str(hold_ms)
        extra.update(NO_BOX if env is None else env)
        started = time.monotonic()
        status, out = self.wine.run(args, timeout=120, env=extra)
        return status, out, log, time.monotonic() - started

    def stub_calls(self, log, count=1, timeout=30):
        """The command lines the stand-in rundll32.exe recorded (waits for `count`)."""
        def calls():
            try:
                with open(log, encoding="utf-8") as f:
                    lines = [line.split("\t") for line in f.read().splitlines() if line != "done"]
            except FileNotFoundError:
                return None
            return lines if len(lines) >= count else None
        return wait_until(calls, timeout=timeout, message="rundll32.exe to be called")

    def assert_handed_over(self, log, count=1):
        calls = self.stub_calls(log, count)
        for call in calls:
            command_line = call[0]
            self.assertRegex(command_line, r"(?i)rundll32(\.exe)?\"? +desk\.cpl,InstallScreenSaver ")
            self.assertTrue(command_line.endswith("System32\\Tavrin Screen Saver.scr"), command_line)
        return calls

    def test_batch_file_for_each_environment(self):
        cases = [
            # name, variables set, variables removed, batch file below D:, Windows directory
            ("both set", {"WinDir": "C:\\WINDOWS", "temp": "D:\\TMP"}, (), "TMP/screen.bat", "C:\\WINDOWS"),
            ("temp not set", {"WinDir": "C:\\WINDOWS"}, ("temp",), "screen.bat", "C:\\WINDOWS"),
            ("WinDir not set", {"temp": "D:\\TMP"}, ("WinDir",), "TMP/screen.bat", ""),
            ("WinDir of one character", {"WinDir": "X", "temp": "D:\\TMP"}, (), "TMP/screen.bat", "X"),
        ]
        os.makedirs(os.path.join(self.d, "TMP"), exist_ok=True)
        for name, settings, unset, where, windir in cases:
            with self.subTest(name):
                path = os.path.join(self.d, where)
                if os.path.exists(path):
                    os.unlink(path)
                before = tree(self.d)
                status, out, log, _ = self.run_installer(settings, unset)
                self.assertEqual(status, 0, out)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), batch_bytes(windir))
                calls = self.assert_handed_over(log)
                self.assertEqual(len(calls), 1)
                after = tree(self.d)
                self.assertEqual(set(after) - set(before) - {path}, set(), "other files appeared")
                self.assertEqual({k: v for k, v in after.items() if k in before and k != path},
                                 {k: v for k, v in before.items() if k != path}, "other files changed")
                self.assertEqual(out.strip().splitlines()[-1:], ["exit 0"], out)

    def test_runs_twice_rewriting_and_restarting(self):
        os.makedirs(os.path.join(self.d, "TWICE"), exist_ok=True)
        path = os.path.join(self.d, "TWICE", "screen.bat")
        with open(path, "wb") as f:
            f.write(b"an older, longer batch file that must not survive in any part\r\n" * 3)
        settings = {"WinDir": "C:\\WINDOWS", "temp": "D:\\TWICE"}
        status, out, log, _ = self.run_installer(settings)
        self.assertEqual(status, 0, out)
        self.stub_calls(log)
        with open(path, "wb") as f:
            f.write(b"changed in between\r\n")
        fd, log2 = None, None
        status, out, log2, _ = self.run_installer(settings)
        self.assertEqual(status, 0, out)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), batch_bytes("C:\\WINDOWS"))
        self.assert_handed_over(log2)

    def test_starts_hidden_and_does_not_wait(self):
        os.makedirs(os.path.join(self.d, "TMP"), exist_ok=True)
        self.assertEqual(visible_windows(self.x), [])
        # The stand-in holds the batch file for a minute: an installer that
        # waited for the batch would return after the stand-in's "done".
        status, out, log, _ = self.run_installer({"WinDir": "C:\\WINDOWS", "temp": "D:\\TMP"}, hold_ms=60000)
        self.assertEqual(status, 0, out)
        with open(log, encoding="utf-8") if os.path.exists(log) else open(os.devnull) as f:
            self.assertNotIn("done", f.read().splitlines())
        calls = self.assert_handed_over(log)
        # While the batch file and rundll32.exe run, nothing is on screen.
        end = time.monotonic() + 3
        while time.monotonic() < end:
            self.assertEqual(visible_windows(self.x), [], "a window appeared")
            time.sleep(0.2)
        print("rundll32.exe received: %s (current folder %s, show flag %s)" % tuple(calls[0][:3]))

    def test_bad_temp_values(self):
        long_parts = ["L" + "o" * 120, "n" * 120, "g" * 60]
        os.makedirs(os.path.join(self.d, *long_parts), exist_ok=True)
        odd = "My Temp Ünïcödé тест"
        os.makedirs(os.path.join(self.d, odd), exist_ok=True)
        cases = [
            ("long path", "D:\\" + "\\".join(long_parts), "/".join(long_parts)),
            ("spaces and non-ASCII", "D:\\" + odd, odd),
        ]
        for name, temp, where in cases:
            with self.subTest(name):
                path = os.path.join(self.d, where, "screen.bat")
                before = tree(self.d)
                status, out, log, _ = self.run_installer({"WinDir": "C:\\WINDOWS", "temp": temp})
                after = tree(self.d)
                # Written and started, or the failure reported: 1 when the
                # file could not be made, 2 when it could not be started.
                self.assertIn(status, (0, 1, 2), out)
                if status in (0, 2):
                    self.assertEqual(after[path], batch_bytes("C:\\WINDOWS"))
                if status == 0:
                    self.assert_handed_over(log)
                else:
                    self.assertIn("could not %s the batch file" % ("create" if status == 1 else "start"), out)
                    self.assertEqual(status == 1, path not in after)
                self.assertEqual(set(after) - set(before) - {path}, set(), "other files appeared")
                print("%s: status %d" % (name, status))

    def test_temp_folders_whose_names_the_command_interpreter_would_read(self):
        # Each name written into a command line would change it: a variable
        # expanded, a second command after &, an escape. The batch file must
        # run as it is, and hand over its one line, and nothing else run.
        names = ["p%PATH%q", "a&rundll32.exe other&b", "c^d", "e!f!g", "(h)", "i&j"]
        for name in names:
            with self.subTest(name):
                os.makedirs(os.path.join(self.d, name), exist_ok=True)
                path = os.path.join(self.d, name, "screen.bat")
                before = tree(self.d)
                status, out, log, _ = self.run_installer({"WinDir": "C:\\WINDOWS", "temp": "D:\\" + name})
                self.assertEqual(status, 0, out)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), batch_bytes("C:\\WINDOWS"))
                calls = self.assert_handed_over(log)
                time.sleep(1)  # room for a second call, which must not come
                self.assertEqual(len(self.stub_calls(log)), 1, "rundll32.exe ran more than once")
                after = tree(self.d)
                self.assertEqual(set(after) - set(before) - {path}, set(), "other files appeared")
                print("%s: rundll32.exe received %s" % (name, calls[0][0]))

    def test_missing_folder_is_reported(self):
        before = tree(self.d)
        status, out, log, _ = self.run_installer({"WinDir": "C:\\WINDOWS", "temp": "D:\\no such folder"})
        self.assertEqual(status, 1, out)
        self.assertIn("could not create the batch file", out)
        self.assertIn("screen.bat", out)
        self.assertEqual(tree(self.d), before)
        time.sleep(1)
        self.assertFalse(os.path.exists(log), "rundll32.exe was called")

    def test_missing_folder_shows_one_message_box(self):
        args = [windows_files.helper("with_env.exe"), "-C", "D:\\", "temp=D:\\no such folder", "--",
                self.wine.windows_path(windows_files.installer())]
        proc = self.wine.spawn(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        box = self.x.wait_for_window("Tavrin Screen Saver", timeout=60)
        self.assertEqual(len(self.x.find_windows("Tavrin Screen Saver")), 1)
        time.sleep(0.5)
        self.assertIsNone(proc.poll(), "the installer ended without waiting for the message box")
        self.x.xdotool("windowfocus", "--sync", box)
        self.x.key("Return")
        self.assertEqual(self.x.wait_exit(proc, timeout=30), 1)


if __name__ == "__main__":
    if not os.path.exists(windows_files.installer()):
        print("SKIPPED-ALL: the installer is not built: %s" % windows_files.installer())
        sys.exit(0)
    unittest.main(verbosity=2)
