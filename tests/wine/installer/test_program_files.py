"""The installer and the setup package as Windows program files: 64-bit,
GUI subsystem (no console window ever), only system DLLs imported, the
program icon, and the version each carries."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import windows_files  # noqa: E402
from pe_file import RT_GROUP_ICON, RT_ICON, RT_VERSION, SUBSYSTEM_GUI, PeFile  # noqa: E402

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "advapi32.dll",
               "comctl32.dll", "msvcrt.dll", "shlwapi.dll", "version.dll", "oleaut32.dll"}


class ProgramFiles(unittest.TestCase):
    def check(self, path, number, text):
        pe = PeFile(path)
        self.assertEqual(pe.subsystem, SUBSYSTEM_GUI)
        self.assertLessEqual(set(pe.imports()), SYSTEM_DLLS, "imports beyond the system's DLLs")
        resources = pe.resources()
        self.assertIn(RT_ICON, resources)
        self.assertIn(RT_GROUP_ICON, resources)
        self.assertIn(RT_VERSION, resources)
        version, strings = pe.version()
        self.assertEqual(version, number)
        self.assertEqual(strings.get("FileVersion"), text)
        self.assertEqual(strings.get("ProductName"), "Tavrin Screen Saver")
        self.assertEqual(strings.get("CompanyName"), "Tavrin Screen Saver project")
        return pe

    def test_installer(self):
        pe = self.check(windows_files.installer(), "1.0.0.0", "1.00")
        # The icon is the project's: a 32x32 and a 16x16 image.
        group = pe.resources()[RT_GROUP_ICON][0]
        sizes = sorted((group[6 + 14 * i] or 256, group[7 + 14 * i] or 256) for i in range(group[4]))
        self.assertEqual(sizes, [(16, 16), (32, 32)])

    def test_setup_package(self):
        path = os.path.join(windows_files.dist(), windows_files.SETUP)
        if not os.path.exists(path):
            self.skipTest("no setup package made: " + (windows_files.screen_saver_missing() or path))
        self.check(path, "1.2.0.0", "1.02")


if __name__ == "__main__":
    unittest.main(verbosity=2)
