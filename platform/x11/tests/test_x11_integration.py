"""The X11 backend seen from outside: several processes, real input through
XTest, the screen read back. Every case runs on a bare Xvfb and again under
a reparenting window manager when one is installed.

usage: /usr/bin/python3 test_x11_integration.py PATH/TO/platform_x11_probe
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "x11", "harness"))

from x11harness import LineWatcher, XServer, wait_until, window_manager_available  # noqa: E402

PROBE = None
WIDTH, HEIGHT = 800, 600


class BareServer(unittest.TestCase):
    window_manager = False

    def setUp(self):
        if self.window_manager and not window_manager_available():
            self.skipTest("no window manager installed")
        self.x = XServer(WIDTH, HEIGHT, window_manager=self.window_manager).start()
        self.addCleanup(self.x.stop)

    def probe(self, *args):
        proc = self.x.spawn([PROBE] + list(args))
        out = LineWatcher(proc)
        match = out.expect(r"^ready (\d+) (\d+)x(\d+)")
        return proc, out, int(match[1]), (int(match[2]), int(match[3]))

    def find(self, title):
        return int(self.x.run([PROBE, "find", title]).stdout)

    def test_find_window_by_exact_title_from_another_process(self):
        _, _, wid, _ = self.probe("window", "Lumarest/S")
        self.assertEqual(wait_until(lambda: self.x.find_windows("Lumarest/S")), [wid])
        self.assertEqual(self.find("Lumarest/S"), wid)
        for near_miss in ("Lumarest", "Lumarest/S ", "lumarest/s", "umarest/S"):
            self.assertEqual(self.find(near_miss), 0, near_miss)

    def test_other_instance_counts_other_copies_only(self):
        # A copy under a name of its own, with a space and the extension the
        # screen saver has, so that other test runs do not count.
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        copy = os.path.join(folder, "Tavrin Probe %d.scr" % os.getpid())
        shutil.copy2(PROBE, copy)
        self.assertEqual(self.x.run([copy, "instances"]).stdout.strip(), "0")
        # A copy on another display is another user's session as far as
        # this one is concerned.
        other = XServer(320, 240).start()
        self.addCleanup(other.stop)
        other.spawn([copy, "window", "Elsewhere"])
        other.wait_for_window("Elsewhere")
        self.assertEqual(self.x.run([copy, "instances"]).stdout.strip(), "0")
        self.x.spawn([copy, "window", "First copy"])
        self.x.wait_for_window("First copy")
        self.assertEqual(self.x.run([copy, "instances"]).stdout.strip(), "1")

    def test_cover_covers_the_screen_and_takes_the_input(self):
        # An ordinary window first, which the cover has to go over.
        self.probe("window", "Underneath")
        _, out, wid, size = self.probe("cover", "10c820")
        self.assertEqual(size, (WIDTH, HEIGHT))
        g = self.x.geometry(wid)
        self.assertEqual((g.abs_x, g.abs_y, g.width, g.height, g.map_state), (0, 0, WIDTH, HEIGHT, "IsViewable"))

        green = (0x10, 0xC8, 0x20)
        points = [(0, 0), (WIDTH - 1, HEIGHT - 1), (150, 150), (WIDTH // 2, HEIGHT // 2)]
        wait_until(lambda: all(self.x.screenshot().pixel(px, py) == green for px, py in points),
                   message="the cover colour over the whole screen")

        self.x.mouse_move(200, 300)
        out.expect(r"^MouseMove window=%d x=200 y=300 " % wid)
        self.x.key("Escape")
        out.expect(r"^KeyDown window=%d .* key=27 " % wid)
        out.expect(r"^Char .* ch=27 ")
        self.x.key("a")
        out.expect(r"^KeyDown .* key=65 ")
        out.expect(r"^Char .* ch=97 ")
        self.x.key("shift+Return")
        out.expect(r"^KeyDown .* shift=1 key=13 ")
        self.x.click(3)
        out.expect(r"^MouseDown window=%d x=200 y=300 button=2 " % wid)

    def test_cover_stays_above_later_windows_but_yields_to_a_later_cover(self):
        self.probe("cover", "10c820")
        self.probe("window", "Late")  # an ordinary window opened over it
        green, blue = (0x10, 0xC8, 0x20), (0x20, 0x30, 0xF0)
        wait_until(lambda: self.x.screenshot().pixel(200, 200) == green, message="the cover back on top")
        # A second cover (a second full-screen instance) is not fought over.
        self.probe("cover", "2030f0")
        wait_until(lambda: self.x.screenshot().pixel(200, 200) == blue, message="the second cover on top")
        for _ in range(3):
            time.sleep(0.1)
            self.assertEqual(self.x.screenshot().pixel(200, 200), blue)

    def test_preview_window_lives_inside_its_host_and_dies_with_it(self):
        host, _, host_id, host_size = self.probe("window", "Host")
        child, out, child_id, child_size = self.probe("child", str(host_id))
        self.assertEqual(child_size, host_size)
        self.assertEqual(self.x.parent(child_id), host_id)
        g = wait_until(lambda: (lambda g: g if g.map_state == "IsViewable" else None)(self.x.geometry(child_id)),
                       message="the preview shown")
        self.assertEqual((g.x, g.y, g.width, g.height), (0, 0) + host_size)
        self.assertEqual(self.find("Preview"), 0, "a child window is not a top-level window")

        host.kill()  # its connection closes and the server destroys its window
        host.wait()
        out.expect(r"^Destroyed window=%d " % child_id)
        self.assertEqual(self.x.wait_exit(child, 10), 0)

    def test_requests_on_a_missing_window_do_not_end_the_program(self):
        child, _, child_id, size = self.probe("child", "123456789")
        self.assertEqual(size, (0, 0))
        self.assertIsNone(child.poll())
        self.assertTrue(self.x.exists(child_id))


class UnderWindowManager(BareServer):
    window_manager = True


class LostDisplay(unittest.TestCase):
    def test_program_ends_with_one_line_when_the_display_goes_away(self):
        x = XServer(320, 240).start()
        self.addCleanup(x.stop)
        proc = x.spawn([PROBE, "window", "Doomed"])
        LineWatcher(proc).expect(r"^ready ")
        x.kill_server()
        self.assertEqual(x.wait_exit(proc, 10), 1)
        self.assertEqual(len(proc.stderr.read().strip().splitlines()), 1)

    def test_no_display_is_an_error_not_a_crash(self):
        for display in (":987", ""):
            result = subprocess.run([PROBE, "find", "x"], env=dict(os.environ, DISPLAY=display),
                                    capture_output=True, text=True, timeout=30)
            self.assertEqual(result.returncode, 1, display)
            self.assertEqual(len(result.stderr.strip().splitlines()), 1, display)


if __name__ == "__main__":
    paths = [a for a in sys.argv[1:] if not a.startswith("-")]
    if not paths:
        sys.exit(__doc__)
    PROBE = os.path.abspath(paths[0])
    sys.argv.remove(paths[0])
    unittest.main()
