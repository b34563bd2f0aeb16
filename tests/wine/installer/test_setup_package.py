"""The setup package "Tavrin Screen Saver Setup.exe" under Wine, silent
(/S), in a fresh prefix: every file lands in the real system folder, the
uninstall entry is there, the installer ran and handed the screen saver
over, the installed screen saver starts full screen from there with its
font and verses; the silent uninstaller then leaves the system folder and
the registry values it touched as they were before."""

import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "x11", "program"))

import windows_files  # noqa: E402
from cover_geometry import DARK_RED, is_yellowish  # noqa: E402
from saver_session import Picture  # noqa: E402
from wineharness import BASE_ENV, Wine, XServer, visible_windows, wait_until  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrinScreenSaver"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
TOP_FILES = ("Tavrin Screen Saver.scr", "Clock.swf", "s14.mp3", "Scr11.inf", "Tavrin Screen Saver.exe")


def tree(folder):
    """Relative path -> bytes for every file below `folder` (None for folders)."""
    found = {}
    for here, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(here, name), folder)] = None
        for name in files:
            path = os.path.join(here, name)
            if not os.path.islink(path):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, folder)] = f.read()
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


class SetupPackageTest(unittest.TestCase):

    def setUp(self):
        self.x = XServer(1024, 768).start()
        self.addCleanup(self.x.stop)
        self.wine = Wine(self.x, "setup")
        self.addCleanup(self.wine.stop)
        self.files = os.path.join(windows_files.dist(), "files")
        self.stub_log = os.path.join(self.wine.prefix, "rundll32-calls.txt")

    def install_stub(self):
        """The installer starts from the system folder, where the command
        interpreter finds rundll32.exe before it looks along the search path:
        the stand-in takes the system's place in this throwaway prefix (and
        Wine is told to prefer it to its own)."""
        shutil.copyfile(windows_files.helper("rundll32.exe"), os.path.join(self.wine.system32, "rundll32.exe"))

    def install(self):
        setup = os.path.join(windows_files.dist(), windows_files.SETUP)
        env = {"TAVRIN_STUB_LOG": self.wine.windows_path(self.stub_log),
               "WINEDLLOVERRIDES": BASE_ENV["WINEDLLOVERRIDES"] + ";rundll32.exe=n"}
        status, out = self.wine.run([setup, "/S"], timeout=300, env=env)
        self.assertEqual(status, 0, out)

    def assert_installed(self):
        sys32 = self.wine.system32
        for name in TOP_FILES:
            self.assertEqual(read(os.path.join(sys32, name)), read(os.path.join(self.files, name)), name)
        own = os.path.join(sys32, "Tavrin Screen Saver")
        licences = tree(os.path.join(self.files, "licenses"))
        self.assertEqual(tree(os.path.join(own, "licenses")), licences)
        self.assertTrue(os.path.isfile(os.path.join(own, "Uninstall.exe")))
        # A 64-bit package: nothing went to the folder of 32-bit programs.
        syswow64 = os.path.join(self.wine.drive_c, "windows", "syswow64")
        self.assertFalse(os.path.exists(os.path.join(syswow64, TOP_FILES[0])))

        self.assertEqual(self.wine.reg_value(UNINSTALL_KEY, "DisplayName"), "Tavrin Screen Saver")
        self.assertEqual(self.wine.reg_value(UNINSTALL_KEY, "UninstallString"),
                         '"C:\\windows\\system32\\Tavrin Screen Saver\\Uninstall.exe"')
        self.assertEqual(self.wine.reg_value(DESKTOP_KEY, "SCRNSAVE.EXE"),
                         "C:\\windows\\system32\\Tavrin Screen Saver.scr")

    def assert_installer_ran(self):
        def call():
            if os.path.exists(self.stub_log):
                with open(self.stub_log, encoding="utf-8") as f:
                    return f.read().splitlines()
            return None
        calls = wait_until(call, timeout=60, message="the installer's batch file to call rundll32.exe")
        self.assertIn("desk.cpl,InstallScreenSaver", calls[0])
        batches = [os.path.join(folder, "screen.bat") for folder, _d, files in os.walk(self.wine.drive_c)
                   if "screen.bat" in files]
        self.assertEqual(len(batches), 1, batches)
        self.assertTrue(read(batches[0]).endswith(b" /C:\\windows\\System32\\Tavrin Screen Saver.scr\r\n"), batches[0])

    def assert_runs_full_screen(self):
        scr = "C:\\windows\\system32\\Tavrin Screen Saver.scr"
        proc = self.wine.spawn([scr, "/s"], cwd=self.wine.system32)
        try:
            def full_screen():
                for w in visible_windows(self.x):
                    g = self.x.geometry(w)
                    if (g.width, g.height) == (self.x.width, self.x.height):
                        return w
                return None
            wait_until(full_screen, timeout=60, message="a full-screen window")

            def verse_drawn():
                pic = Picture(self.x.screenshot())
                block = (self.x.width // 3, 0, self.x.width, self.x.height * 3 // 4)
                return pic.count(DARK_RED, block) > 500 and pic.count_where(is_yellowish, block) > 100
            # The chapter title is on screen from the start, in the recitation font.
            wait_until(verse_drawn, timeout=60, interval=1, message="the verse block in its colours")
            self.x.key("Escape")
            self.assertEqual(self.x.wait_exit(proc, 30), 0)
        finally:
            if proc.poll() is None:
                proc.kill()

    def test_install_run_and_uninstall(self):
        self.install_stub()
        before = tree(self.wine.system32)
        desktop_before = self.wine.reg_value(DESKTOP_KEY, "SCRNSAVE.EXE")
        self.install()
        with self.subTest("installed"):
            self.assert_installed()
        with self.subTest("installer ran"):
            self.assert_installer_ran()
        with self.subTest("runs full screen from the system folder"):
            self.assert_runs_full_screen()

        self.uninstall()
        self.assertEqual(sorted(set(tree(self.wine.system32)) ^ set(before)), [])
        self.assertIsNone(self.wine.reg_value(UNINSTALL_KEY, "DisplayName"))
        self.assertEqual(self.wine.reg_value(DESKTOP_KEY, "SCRNSAVE.EXE"), desktop_before)

    def uninstall(self):
        uninstaller = "C:\\windows\\system32\\Tavrin Screen Saver\\Uninstall.exe"
        status, out = self.wine.run([uninstaller, "/S"], timeout=300)
        self.assertEqual(status, 0, out)
        # The uninstaller runs on from a copy of itself in the temporary folder.
        wait_until(lambda: not os.path.exists(os.path.join(self.wine.system32, "Tavrin Screen Saver")),
                   timeout=120, message="the uninstaller to finish")
        self.wine.run(["cmd", "/c", "exit"], timeout=60)

    def set_screen_saver(self, value):
        status, out = self.wine.run(["reg", "add", DESKTOP_KEY, "/v", "SCRNSAVE.EXE", "/d", value, "/f"], timeout=60)
        self.assertEqual(status, 0, out)

    def test_our_screen_saver_under_another_spelling_is_still_ours(self):
        # The setting may name our file in another way (its 8.3 name, say,
        # which Wine's command interpreter cannot show): a reinstall must
        # not keep it as the "previous" choice, and the uninstaller must not
        # leave it naming a deleted file.
        self.install_stub()
        other = "C:\\windows\\system32\\other.scr"
        self.set_screen_saver(other)
        self.install()
        spellings = ["C:\\windows\\system32\\..\\system32\\Tavrin Screen Saver.scr",
                     "C:/windows/system32/Tavrin Screen Saver.scr"]
        for spelling in spellings:
            with self.subTest(spelling):
                self.set_screen_saver(spelling)
                self.install()
                self.assertEqual(self.wine.reg_value(UNINSTALL_KEY, "PreviousScreenSaver"), other)
        self.set_screen_saver(spellings[0])
        self.uninstall()
        self.assertEqual(self.wine.reg_value(DESKTOP_KEY, "SCRNSAVE.EXE"), other)
        batches = [os.path.join(folder, "screen.bat") for folder, _d, files in os.walk(self.wine.drive_c)
                   if "screen.bat" in files]
        self.assertEqual(batches, [], "the installer's batch file stayed")

if __name__ == "__main__":
    setup = os.path.join(windows_files.dist(), windows_files.SETUP)
    if not os.path.exists(setup):
        print("SKIPPED-ALL: no setup package has been made (%s is missing: %s)"
              % (setup, windows_files.screen_saver_missing() or "see make_packages"))
        sys.exit(0)
    unittest.main(verbosity=2)
