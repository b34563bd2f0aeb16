"""The Windows screen saver's preview under Wine, inside a host window of
a small Win32 program of the tests' own (helpers/preview_host.c): each
preview switch fills the host's client area with the cover, input ends
nothing, the preview ends within a second of its host's end, and a
preview switch that names no usable host ends with status 2 before any
window exists."""

import subprocess
import time
import unittest

import wine_session
from cover_geometry import FORM_GREEN
from saver_session import Picture, SaverTest, busy_bound, keep_picture, wait_until
from wineharness import LineWatcher, visible_windows
import windows_files

HOST = (100, 50, 400, 300)  # x, y, width, height
GREY = (128, 128, 128)


class Preview(wine_session.WineSession, SaverTest):

    def start_host(self):
        proc = self.x.wine.spawn([windows_files.helper("preview_host.exe")] + [str(v) for v in HOST],
                                 stdin=subprocess.PIPE)
        watcher = LineWatcher(proc)
        hwnd = int(watcher.expect(r"^hwnd (\d+)$", timeout=60)[1])
        return proc, watcher, hwnd

    def host_box(self):
        x, y, w, h = HOST
        return (x, y, x + w, y + h)

    def start_preview(self, args):
        host, watcher, hwnd = self.start_host()
        run = self.start(*[a.format(host=hwnd) for a in args])
        run.trace.wait_for("caption Label6", timeout=30)
        x0, y0, x1, y1 = self.host_box()

        def filled():
            pic = Picture(self.x.screenshot())
            # The cover reaches the host's far corner, in its own colour, and
            # no grey of the host is left.
            return pic.pixel(x1 - 2, y1 - 2) == FORM_GREEN and pic.count(GREY, self.host_box()) == 0
        try:
            wait_until(filled, timeout=60, interval=0.3, message="the preview in the host")
        except TimeoutError:
            keep_picture(Picture(self.x.screenshot()), "wine-preview.ppm")
            raise
        return host, watcher, run

    def end_host(self, host, watcher, run):
        host.stdin.write("destroy\n")
        host.stdin.flush()
        watcher.expect("^destroyed$", timeout=30)
        started = time.monotonic()
        self.assertEqual(run.wait_exit(30), 0)
        took = time.monotonic() - started
        print("preview gone %.2f s after its host" % took)
        self.assertLess(took, busy_bound(1), "the preview outlived its host")

    def test_each_preview_switch_fills_the_host_until_the_host_goes(self):
        for args in (["/p", "{host}"], ["/P:{host}"], ["/t", "{host}"], ["/a", "{host}"], ["/p", "12", "{host}"]):
            with self.subTest(args=args):
                host, watcher, run = self.start_preview(args)
                self.end_host(host, watcher, run)

    def test_input_in_the_preview_ends_nothing(self):
        host, watcher, run = self.start_preview(["/p", "{host}"])
        x0, y0, x1, y1 = self.host_box()
        self.x.mouse_move(x0 + 50, y0 + 50)
        self.x.mouse_move(x0 + 60, y0 + 55)
        self.x.click(1)
        self.x.key("Escape")
        self.x.key("Return")
        self.assert_stays_running(run, 1.0)
        self.end_host(host, watcher, run)

    def test_a_preview_switch_without_a_usable_host_ends_with_status_2(self):
        # No number, no digits, too large for a handle, and a number that
        # names no window.
        for args in (["/p"], ["/p", "x"], ["/p", "99999999999"], ["/p", "123456"]):
            with self.subTest(args=args):
                run = self.start(*args)
                self.assertEqual(run.wait_exit(30), 2)
                self.assertEqual(run.trace.find("caption Label2"), [], "a cover window was made")
                self.assertEqual(visible_windows(self.x), [])


if __name__ == "__main__":
    wine_session.main()
