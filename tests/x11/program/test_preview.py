"""The preview: the cover inside a host window of another program, its
design-time picture there, its end with the host, and the preview
switches that name no usable host.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_preview.py
"""

import itertools
import time

from cover_geometry import FORM_GREEN, PreviewLayout
from saver_session import (Picture, SaverTest, StretchedPicture, background_bmp, busy_bound, difference, keep_picture,
                           main, title, wait_until)

HOST_SIZE = (400, 300)
_hosts = itertools.count(1)


class Preview(SaverTest):
    def start_host(self):
        """A window of another program, as the display settings would give."""
        name = "preview-host-%d" % next(_hosts)
        proc = self.x.spawn(["xlogo", "-name", name, "-geometry", "%dx%d+100+50" % HOST_SIZE])
        return proc, self.x.wait_for_window(name)

    def start_preview(self, args_for_host):
        host, host_id = self.start_host()
        run = self.start(*args_for_host(host_id))
        window = run.wait_cover()
        self.assertEqual(self.x.parent(window), host_id)
        g = wait_until(lambda: (lambda g: g if g.map_state == "IsViewable" else None)(self.x.geometry(window)),
                       message="the preview shown")
        self.assertEqual((g.x, g.y, g.width, g.height), (0, 0) + HOST_SIZE)
        self.assertEqual(title(self.x, window), "Preview")
        return host, run, window

    def end_host(self, host, run):
        started = self.trace_clock_ms()
        host.kill()  # its connection closes and the server destroys its windows
        host.wait()
        self.assertEqual(run.wait_exit(30), 0)
        # When the program saw its host go, by its own trace: the time the
        # process then takes to end (long under AddressSanitizer, which
        # looks for leaks at the exit) is not the preview outliving its host.
        seen = run.trace.find("window destroyed")
        self.assertTrue(seen, "the host's end not seen")
        self.assertLess(seen[0][0] - started, busy_bound(1) * 1000, "the preview outlived its host")
        self.assertEqual(run.stderr_lines(), [])

    def test_each_preview_switch_puts_the_cover_into_the_host_until_the_host_goes(self):
        forms = {
            "/p <id>": lambda h: ["/p", str(h)],
            "/P:0<id>": lambda h: ["/P:0%d" % h],
            "/a <id>": lambda h: ["/a", str(h)],
            "/t <id>": lambda h: ["/t", str(h)],
        }
        for name, args in forms.items():
            with self.subTest(name):
                host, run, _ = self.start_preview(args)
                self.end_host(host, run)

    def test_the_preview_shows_the_design_time_places(self):
        host, run, window = self.start_preview(lambda h: ["/p", str(h)])
        g = self.x.geometry(window)
        layout = PreviewLayout()
        background = StretchedPicture(background_bmp(), layout.background[2], layout.background[3])
        clock = layout.clock

        def clock_points(pic):
            return [(x, y) for y in range(clock[1], clock[3]) for x in range(clock[0], clock[2])
                    if difference(pic.pixel(g.abs_x + x, g.abs_y + y), background.pixel(x, y)) > 40]

        pic = wait_until(lambda: (lambda p: p if len(clock_points(p)) > 500 else None)(Picture(self.x.screenshot())),
                         timeout=60, interval=0.2, message="the clock in the preview")
        try:
            # The background picture squeezed into its design rectangle.
            bx0, by0, bx1, by1 = layout.background
            worst = max((difference(pic.pixel(g.abs_x + x, g.abs_y + y), background.pixel(x, y)), (x, y))
                        for y in range(by0, by1) for x in range(bx0, bx1)
                        if not (clock[0] <= x < clock[2] and clock[1] <= y < clock[3]))
            self.assertLessEqual(worst[0], 12, "background at %s" % (worst[1],))
            # The clock in its design box.
            points = clock_points(pic)
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            side = clock[2] - clock[0]
            self.assertGreater(max(xs) - min(xs), 0.85 * side)
            self.assertGreater(max(ys) - min(ys), 0.85 * side)
            # The rest of the host shows the window's own colour.
            host_box = (g.abs_x, g.abs_y, g.abs_x + g.width, g.abs_y + g.height)
            image_box = (g.abs_x + bx0, g.abs_y + by0, g.abs_x + bx1, g.abs_y + by1)
            area = g.width * g.height - (bx1 - bx0) * (by1 - by0)
            self.assertEqual(pic.count(FORM_GREEN, host_box) - pic.count(FORM_GREEN, image_box), area)
        except AssertionError:
            keep_picture(pic, "preview.ppm")
            raise
        self.end_host(host, run)

    def test_input_in_the_preview_ends_nothing(self):
        host, run, window = self.start_preview(lambda h: ["/p", str(h)])
        g = self.x.geometry(window)
        self.x.mouse_move(g.abs_x + 150, g.abs_y + 200)
        self.x.mouse_move(g.abs_x + 160, g.abs_y + 210)
        self.x.click(1)
        self.x.key("Escape")
        self.x.key("Return")
        self.x.key("a")
        self.assert_stays_running(run, 0.5)
        self.end_host(host, run)

    def test_a_full_screen_start_beside_a_preview_takes_the_single_instance_title(self):
        copy = self.program_copy()
        host, host_id = self.start_host()
        preview = self.start("/p", str(host_id), copy=copy)
        preview.wait_cover()
        cover = self.start("/s", copy=copy)
        self.assertEqual(title(self.x, cover.wait_cover()), "Lumarest/S")
        self.x.key("Escape")
        self.assertEqual(cover.wait_exit(30), 0)
        self.assertTrue(preview.running())
        self.end_host(host, preview)

    def stray_previews(self):
        """Viewable windows titled "Preview" that are not inside a host."""
        root = self.x.root_window()
        out = []
        for w in self.x.find_windows("Preview"):
            try:
                if self.x.parent(w) == root and self.x.geometry(w).map_state == "IsViewable":
                    out.append(w)
            except (LookupError, AttributeError):
                pass  # gone meanwhile
        return out

    def test_a_host_that_goes_in_the_first_100_ms_ends_the_preview_with_no_window_left(self):
        copy = self.program_copy()
        survivors, strays = [], []
        for delay_ms in range(0, 101, 4):
            host, host_id = self.start_host()
            run = self.start("/p", str(host_id), copy=copy)
            time.sleep(delay_ms / 1000)
            host.kill()
            host.wait()
            end = time.monotonic() + 30
            while run.running() and time.monotonic() < end:
                strays.extend((delay_ms, w) for w in self.stray_previews())
                time.sleep(0.02)
            if run.running():
                survivors.append(delay_ms)
                run.proc.kill()
                run.proc.wait()
            else:
                self.assertIn(run.proc.returncode, (0, 2), "host lost after %d ms" % delay_ms)
        self.assertEqual(survivors, [], "previews that outlived their host (ms after start)")
        self.assertEqual(strays, [], "preview windows shown outside a host (ms after start, window)")

    def test_a_preview_switch_without_a_usable_host_ends_with_status_2_and_one_line(self):
        for args in (["/p"], ["/p", "x"], ["/p", "99999999999"], ["/p", "2147483647"]):
            with self.subTest(args=args):
                run = self.start(*args)
                self.assertEqual(run.wait_exit(30), 2)
                self.assertEqual(len(run.stderr_lines()), 1)
                self.assertEqual(run.trace.find("caption Label2"), [], "a cover window was made")


if __name__ == "__main__":
    main()
