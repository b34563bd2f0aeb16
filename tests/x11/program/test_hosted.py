"""The hosted start, as screen-saver hosts on X use it: the full-screen
cover drawn inside a window that another program owns, named by
XSCREENSAVER_WINDOW or -window-id, or the screen's own window for -root.
The host keeps input and the pointer; SIGTERM, SIGINT or the host's window
going away end the program.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_hosted.py
"""

import itertools
import os
import signal
import time

from cover_geometry import DARK_RED, L, CoverLayout
from host_window import HostWindow, nobody_grabs
from saver_session import Picture, SaverTest, busy_bound, keep_picture, main, pointer_visible, wait_until

_names = itertools.count(1)


def peak_memory_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise LookupError("no VmHWM for %d" % pid)


def shifted(box, dx, dy):
    return (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


class Hosted(SaverTest):
    def make_host(self, width=640, height=400, left=100, top=50):
        host = HostWindow(self.x, "host-%d" % next(_names), left, top, width, height)
        self.addCleanup(host.close)
        self.addCleanup(host.destroy)
        return host

    def start_hosted(self, host, args=(), variable=None):
        env = {"XSCREENSAVER_WINDOW": variable} if variable is not None else None
        run = self.start(*args, env=env)
        window = run.wait_cover()
        return run, window

    def wait_geometry(self, window, size):
        return wait_until(lambda: (lambda g: g if (g.width, g.height) == size and g.map_state == "IsViewable"
                                   else None)(self.x.geometry(window)), message="the cover at %s" % (size,))

    def assert_drawn(self, host, size):
        """The clock and the verse block, where the full-screen layout puts
        them for a screen of the host's size."""
        layout = CoverLayout(*size)
        clock = shifted(layout.clock, host.left, host.top)
        verse = shifted(layout.label2, host.left, host.top)

        def drawn():
            pic = Picture(self.x.screenshot())
            return pic if pic.count(L, clock) > 20 and pic.count(DARK_RED, verse) > 50 else None

        try:
            return wait_until(drawn, timeout=60, interval=0.2, message="clock and verse block in the host")
        except TimeoutError:
            keep_picture(Picture(self.x.screenshot()), "hosted.ppm")
            raise

    def assert_ends(self, run, why, action):
        started = time.monotonic()
        action()
        self.assertEqual(run.wait_exit(30), 0, why)
        took = time.monotonic() - started
        print("%s: ended after %.3f s" % (why, took))
        # Within a second when the machine is quiet.
        self.assertLess(took, busy_bound(1), why)
        self.assertEqual(run.stderr_lines(), [])

    def test_each_way_of_naming_the_host_draws_into_it_and_sigterm_ends_it(self):
        host = self.make_host()
        ways = {
            "variable and --root": (["--root"], str(host.id)),
            "hexadecimal variable alone": ([], hex(host.id)),
            "-window-id": (["-window-id", hex(host.id)], None),
            "--window-id": (["--window-id", str(host.id)], None),
        }
        for name, (args, variable) in ways.items():
            with self.subTest(name):
                run, window = self.start_hosted(host, args, variable)
                self.assertEqual(self.x.parent(window), host.id)
                g = self.wait_geometry(window, (640, 400))
                self.assertEqual((g.x, g.y), (0, 0))
                self.assert_ends(run, "SIGTERM", lambda: run.proc.send_signal(signal.SIGTERM))

    def test_root_without_the_variable_covers_the_screen_window(self):
        run, window = self.start_hosted(None, ["-root"])
        self.assertEqual(self.x.parent(window), self.x.root_window())
        self.wait_geometry(window, (self.width, self.height))
        self.assert_ends(run, "SIGINT", lambda: run.proc.send_signal(signal.SIGINT))

    def test_the_show_is_drawn_while_input_and_the_pointer_stay_with_the_host(self):
        host = self.make_host()
        run, window = self.start_hosted(host, ["--root"], str(host.id))
        self.assert_drawn(host, (640, 400))
        self.assertTrue(nobody_grabs(self.x), "a grab is held")
        self.x.mouse_move(host.left + 300, host.top + 200)
        self.assertTrue(pointer_visible(self.x), "the pointer is hidden over the host")
        for step in range(5):
            self.x.mouse_move(host.left + 300 + 20 * step, host.top + 200 + 10 * step)
        self.x.click(1)
        self.x.click(3)
        self.x.key("Escape")
        self.x.key("Return")
        self.x.key("a")
        self.assert_stays_running(run, 1.0)
        self.assert_ends(run, "SIGINT", lambda: run.proc.send_signal(signal.SIGINT))

    def test_the_show_follows_the_host_to_tiny_and_large_sizes(self):
        host = self.make_host(320, 240)
        run, window = self.start_hosted(host, ["--root"], str(host.id))
        for size in ((800, 500), (160, 120), (2600, 1600)):
            with self.subTest(size=size):
                host.resize(*size)
                self.wait_geometry(window, size)
                if size == (800, 500):
                    self.assert_drawn(host, size)
        self.assertTrue(run.running())
        self.assert_ends(run, "host destroyed", host.destroy)

    def test_a_small_host_shows_a_miniature_of_the_whole_show(self):
        # Laid out for a screen of 1024 x 768 and scaled down into the
        # host: the title and the verse block come out whole, inside it.
        for size in ((400, 300), (200, 150)):
            with self.subTest(size=size):
                host = self.make_host(*size)
                run, window = self.start_hosted(host, ["--root"], str(host.id))
                self.wait_geometry(window, size)
                scale = size[0] / 1024
                layout = CoverLayout(1024, 768)
                verse = tuple(round(v * scale) for v in layout.verse_block)
                inner = (host.left, host.top, host.left + size[0], host.top + size[1])
                reddish = lambda v: v[0] >= 80 and v[0] - v[1] >= 60 and v[0] - v[2] >= 60
                # The title is the verse block's first line: its top part.
                title = shifted((verse[0], verse[1], verse[2], verse[1] + (verse[3] - verse[1]) // 5),
                                host.left, host.top)

                def drawn():
                    pic = Picture(self.x.screenshot())
                    return pic if pic.count_where(reddish, title) > 10 else None

                try:
                    pic = wait_until(drawn, timeout=60, interval=0.2, message="the title in the host")
                except TimeoutError:
                    keep_picture(Picture(self.x.screenshot()), "hosted_%dx%d.ppm" % size)
                    raise
                # Every pixel of the verse colours lies in the verse block,
                # well inside the host's edges: nothing is cut.
                block = shifted(verse, host.left, host.top)
                self.assertTrue(inner[0] < block[0] and block[2] < inner[2] and inner[1] < block[1]
                                and block[3] < inner[3], (block, inner))
                self.assertEqual(pic.count_where(reddish, inner), pic.count_where(reddish, block))
                self.assert_ends(run, "SIGTERM", lambda: run.proc.send_signal(signal.SIGTERM))
                host.destroy()

    def test_a_resize_storm_ends_with_the_picture_at_the_last_size(self):
        # 200 sizes a second for 3 s, faster than the copy can draw them:
        # the picture must end drawn for the last one, filling the host.
        host = self.make_host(320, 240, 0, 0)
        run, window = self.start_hosted(host, ["--window-id", str(host.id)])
        end = time.monotonic() + 3
        i = 0
        while time.monotonic() < end:
            i += 1
            host.resize(500 + (i * 37) % 300, 350 + (i * 23) % 200)
            time.sleep(0.005)
        final = (700, 520)
        host.resize(*final)
        self.wait_geometry(window, final)
        pic = self.assert_drawn(host, final)
        bare = (0x20, 0x20, 0x20)
        self.assertLess(pic.count(bare, (0, 0) + final), final[0] * final[1] // 100, "part of the host is bare")
        print("%d host sizes in 3 s" % i)
        self.assertTrue(run.running())

    def test_a_huge_host_gets_a_stretched_picture_in_bounded_memory(self):
        for size in ((16000, 16000), (32767, 32767)):
            with self.subTest(size=size):
                host = self.make_host(320, 240, 0, 0)
                run, window = self.start_hosted(host, ["--window-id", str(host.id)])
                host.resize(*size)
                self.wait_geometry(window, size)
                # The screen shows the host's corner: the picture's frame and
                # background stretched, not the host's bare grey.
                bare = (0x20, 0x20, 0x20)
                wait_until(lambda: Picture(self.x.screenshot()).count(bare) < self.width * self.height // 10,
                           timeout=60, message="the picture over the host's corner")
                peak_mb = peak_memory_mb(run.pid)
                print("host %dx%d: peak resident memory %.0f MB" % (size + (peak_mb,)))
                self.assertLess(peak_mb, 300)
                self.assert_ends(run, "SIGTERM", lambda: run.proc.send_signal(signal.SIGTERM))

    def test_two_screens_hear_one_recitation_and_show_the_same_verse_together(self):
        # Two hosts side by side, as one per screen; the second copy starts
        # well after the first, which a copy on its own clock would lag by.
        left, right = self.make_host(500, 300, 0, 0), self.make_host(500, 300, 510, 0)
        copy = self.program_copy()
        first = self.start("--root", copy=copy, env={"XSCREENSAVER_WINDOW": str(left.id)})
        time.sleep(2.5)
        second = self.start("--root", copy=copy, env={"XSCREENSAVER_WINDOW": str(right.id)})
        for run in (first, second):
            run.trace.wait_for("player Run", "^ok$", timeout=60)
        # Only the first copy goes near the audio.
        wait_until(first.loaded_audio_plugins, timeout=60, message="the first copy's audio started")
        self.assertFalse(second.loaded_audio_plugins(), "the second copy plays the audio too")
        # The verse cued at 17.2 s, on both. The second copy joins in the
        # opening rows; what it shows until then is what the first one showed.
        wait_until(lambda: first.caption_texts()[3:4], timeout=40)
        verse2 = first.caption_texts()[3]
        verse_times = []
        for run in (first, second):
            verse_times.append(wait_until(
                lambda: [ms for ms, text in run.trace.captions("Label2")[1:] if text == verse2], timeout=40)[0])
        print("the 17.2 s verse shown at %d and %d ms" % tuple(verse_times))
        shown = [run.caption_texts()[:run.caption_texts().index(verse2) + 1] for run in (first, second)]
        self.assertEqual(shown[1], shown[0][len(shown[0]) - len(shown[1]):])
        # One recitation: both copies read the same position at the same
        # moment. When each read's position started, by the trace's clock:
        # a read stamped late (a busy machine) only puts it later, so the
        # earliest is each copy's. A copy on its own clock would start its
        # recitation the 2.5 s later that it started.
        starts = [min(ms - 1000 * float(p) for ms, _, p in run.trace.find("player CurrentPosition", r"^[0-9.]+$")
                      if float(p) > 0) for run in (first, second)]
        print("the recitation started at %d and %d ms by the two copies' reads" % tuple(starts))
        self.assertLess(abs(starts[0] - starts[1]), 1000, "the copies follow recitations of their own")
        for run in (first, second):
            self.assert_ends(run, "SIGTERM", lambda: run.proc.send_signal(signal.SIGTERM))

    def test_a_host_window_that_is_missing_or_cannot_hold_a_picture_ends_with_status_2_and_one_line(self):
        # An input-only window exists but cannot hold a picture.
        input_only = HostWindow.input_only(self.x, "input-only", 0, 0, 300, 200)
        self.addCleanup(input_only.close)
        self.addCleanup(input_only.destroy)
        cases = [([], "junk"), (["--root"], "0x7ffff00"), (["-window-id"], None), (["-window-id", "12"], None),
                 (["--window-id", "-5"], None), (["--window-id", str(input_only.id)], None)]
        for args, variable in cases:
            with self.subTest(args=args, variable=variable):
                run = self.start(*args, env={"XSCREENSAVER_WINDOW": variable} if variable else None)
                self.assertEqual(run.wait_exit(30), 2)
                self.assertEqual(len(run.stderr_lines()), 1)
                self.assertEqual(run.trace.find("caption Label2"), [], "a cover window was made")
                self.assertEqual(run.windows(), [], "a window was shown")


if __name__ == "__main__":
    main()
