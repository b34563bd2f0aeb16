"""The full-screen cover on a display of several monitors: the show on the
primary monitor exactly as on a screen of that size alone, every other
monitor black with the pointer hidden, input on any monitor ending the
screen saver, and no window left behind. Monitors that come and go while
it runs are followed.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_monitors.py
"""

import subprocess

import test_cover_look
from cover_geometry import DARK_RED, L, CoverLayout
from saver_session import Picture, SaverTest, keep_picture, main, pointer_visible, wait_until
from x11harness import NestedHeads, Screenshot, XServer

BLACK = (0, 0, 0)


def crop(pic, box):
    """The part (x0, y0, x1, y1) of a Picture, as a Picture."""
    x0, y0, x1, y1 = box
    rows = [pic.shot.rgb[(y * pic.width + x0) * 3:(y * pic.width + x1) * 3] for y in range(y0, y1)]
    return Picture(Screenshot(x1 - x0, y1 - y0, b"".join(rows)))


def size_of(box):
    return box[2] - box[0], box[3] - box[1]


class ShowChecks(SaverTest):
    """What every arrangement must show, and how a run is started and ended."""

    needs_server = False

    def prepare_server(self, x):
        """What the server needs before the program starts on it (Wine)."""

    def start_cover(self, x, rest_at):
        """The cover shown with the pointer resting at `rest_at`; its first
        movement has been made and only stored where the pointer is."""
        run = self.start("/s", x=x)
        run.wait_cover()
        x.mouse_move(*rest_at)
        self.assert_stays_running(run, 0.3)
        return run

    def wait_painted(self, x, primary):
        layout = CoverLayout(*size_of(primary))

        def painted():
            pic = crop(Picture(x.screenshot()), primary)
            return pic if pic.count(L, layout.clock) > 100 and pic.count(DARK_RED, layout.label2) > 200 else None

        return wait_until(painted, timeout=30, interval=0.3, message="the show painted on the primary")

    def places(self, x, run):
        """(x0, y0, x1, y1) of the program's windows on show. A window that
        goes between being listed and being asked about (a monitor went
        away) is left out."""
        shown = []
        for window in run.windows():
            try:
                g = x.geometry(window)
            except LookupError:
                continue
            if g.map_state == "IsViewable":
                shown.append((g.abs_x, g.abs_y, g.abs_x + g.width, g.abs_y + g.height))
        return sorted(shown)

    def check_show_and_black(self, x, run, primary, others):
        whole = None
        try:
            shown = self.wait_painted(x, primary)
            # As on a screen of the primary's size alone: the frame to the
            # pixel, the band, the outlined verse block.
            look = test_cover_look.CoverLook
            look.check_frame(self, shown)
            look.check_band(self, shown)
            look.check_verse_block(self, shown, CoverLayout(*size_of(primary)))
            whole = Picture(x.screenshot())
            for box in others:
                w, h = size_of(box)
                self.assertEqual(whole.count(BLACK, box), w * h, "monitor %s is black" % (box,))
        except (AssertionError, TimeoutError):
            keep_picture(whole or Picture(x.screenshot()),
                         "monitors_%s.ppm" % "_".join("%dx%d" % size_of(b) for b in [primary] + others))
            raise
        # The cover on the primary and one black window a monitor.
        self.assertEqual(self.places(x, run), sorted([primary] + others))

    def assert_ended(self, run):
        self.assertEqual(run.wait_exit(30), 0)
        self.assertEqual(run.windows(), [], "a window left behind")
        self.assertEqual(run.stderr_lines(), [])


class Monitors(ShowChecks):
    """Two heads side by side, the primary on the left (Xinerama)."""

    def start_heads(self, heads):
        x = NestedHeads(heads).start()
        self.addCleanup(x.stop)
        self.prepare_server(x)
        return x

    def test_the_show_on_the_primary_and_every_other_monitor_black(self):
        for heads in (((1920, 1080), (1280, 1024)), ((1024, 768), (1024, 768))):
            with self.subTest(heads=heads):
                x = self.start_heads(heads)
                primary, second = x.head_boxes()
                run = self.start_cover(x, (second[0] + 200, 300))
                self.check_show_and_black(x, run, primary, [second])
                self.assertFalse(pointer_visible(x), "the pointer shows over the second monitor")
                x.mouse_move(200, 600)
                self.assertFalse(pointer_visible(x), "the pointer shows over the primary")
                x.key("Escape")
                self.assert_ended(run)
                self.assertTrue(pointer_visible(x), "the pointer stays hidden")

    def test_input_on_the_second_monitor_ends_it(self):
        x = self.start_heads(((1024, 768), (800, 600)))
        second = x.head_boxes()[1]
        rest = (second[0] + 300, 300)
        actions = {
            "one pixel right": lambda: x.mouse_move(rest[0] + 1, rest[1]),
            "one pixel down": lambda: x.mouse_move(rest[0], rest[1] + 1),
            "left click": lambda: x.click(1),
            "right click": lambda: x.click(3),
        }
        for name, act in actions.items():
            with self.subTest(name):
                run = self.start_cover(x, rest)
                act()
                self.assert_ended(run)


class RandrMonitors(ShowChecks):
    """Monitors that RandR lists on one X screen, which xrandr arranges at
    will: the primary right of another, and monitors that come and go
    while the screen saver runs."""

    primary = (1280, 0, 3200, 1080)
    left = (0, 0, 1280, 1024)

    def xrandr(self, x, *args):
        subprocess.run(["xrandr"] + list(args), env=x.env(), check=True, capture_output=True, timeout=30)

    def set_monitor(self, x, name, box, outputs="none"):
        w, h = size_of(box)
        self.xrandr(x, "--setmonitor", name, "%d/%dx%d/%d+%d+%d" % (w, w // 4, h, h // 4, box[0], box[1]), outputs)

    def test_a_monitor_left_of_the_primary_and_monitors_that_come_and_go(self):
        x = XServer(3200, 1080).start()
        self.addCleanup(x.stop)
        # "*": the primary; it takes the screen's one output.
        self.set_monitor(x, "*A", self.primary, "screen")
        self.set_monitor(x, "B", self.left)
        run = self.start_cover(x, (600, 500))
        self.check_show_and_black(x, run, self.primary, [self.left])
        # The left monitor goes, and its black window with it.
        self.xrandr(x, "--delmonitor", "B")
        wait_until(lambda: self.places(x, run) == [self.primary], timeout=60,
                   message="the black window gone with its monitor")
        # A smaller one comes in its place and gets a black window.
        small = (0, 0, 800, 600)
        self.set_monitor(x, "C", small)
        wait_until(lambda: self.places(x, run) == [small, self.primary], timeout=60,
                   message="a black window over the new monitor")
        self.assertEqual(Picture(x.screenshot()).count(BLACK, small), 800 * 600)
        self.assertTrue(run.running())
        x.key("Escape")
        self.assert_ended(run)


if __name__ == "__main__":
    main()
