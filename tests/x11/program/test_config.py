"""The settings dialog: the switches that open it, its size, colours and
controls on the screen, the keys that close it, and the link that starts
the web link command.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_config.py
"""

import os
import stat
import urllib.parse

from saver_session import Picture, SaverTest, keep_picture, main, pointer, title, wait_until

SIZE = (416, 224)
GREEN = (56, 92, 35)
BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
# Pixel boxes (x0, y0, x1, y1) inside the dialog's client area.
OK_BUTTON = (352, 192, 401, 217)
LINK = (8, 200, 265, 217)
CONTACT = (8, 16, 409, 201)
LINK_POINT = (40, 207)
WEB_HOST = "tavrin.example"


def shifted(box, dx, dy):
    return (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


class SettingsDialog(SaverTest):
    def open_dialog(self, *args, env=None):
        run = self.start(*args, env=env)
        window = run.wait_for_window()
        g = self.x.geometry(window)
        return run, window, g

    def client_area(self, g):
        """Where the dialog's client area lies on the screen, (x, y, width,
        height), given its window's geometry: here the window is all client."""
        return g.abs_x, g.abs_y, g.width, g.height

    def test_the_settings_switches_show_the_dialog_with_its_controls(self):
        for args in (["/c"], ["/C:328"], ["/cx"]):
            with self.subTest(args=args):
                run, window, g = self.open_dialog(*args)
                centred = ((self.width - g.width) // 2, (self.height - g.height) // 2)
                ox, oy, width, height = self.client_area(g)
                self.assertEqual((width, height), SIZE)
                self.assertTrue(abs(g.abs_x - centred[0]) <= 1 and abs(g.abs_y - centred[1]) <= 1, g)
                self.assertEqual(title(self.x, window), "")
                dialog = (ox, oy, ox + SIZE[0], oy + SIZE[1])
                link, contact, ok = (shifted(b, ox, oy) for b in (LINK, CONTACT, OK_BUTTON))

                pic = wait_until(lambda: (lambda p: p if p.count(BLUE, dialog) > 50 else None)(
                    Picture(self.x.screenshot())), timeout=60, interval=0.1, message="the dialog painted")
                try:
                    self.assertGreater(pic.count(GREEN, dialog), 0.7 * SIZE[0] * SIZE[1], "background")
                    # The button is the only grey thing (the text is white
                    # on green, blue on green).
                    greys = [v for v in pic.histogram(dialog) if is_grey(v)]
                    self.assertEqual(bounds_of_any(pic, greys, dialog), ok, "the Ok button's place")
                    # Blue link text on its line, white contact text above it.
                    self.assertEqual(pic.count(BLUE, dialog), pic.count(BLUE, link), "blue outside the link")
                    self.assertGreater(pic.count(WHITE, contact), 500, "the contact text")
                    self.assertEqual(pic.count(WHITE, dialog), pic.count(WHITE, contact) + pic.count(WHITE, ok)
                                     - pic.count(WHITE, intersection(contact, ok)), "white outside the text")
                except AssertionError:
                    keep_picture(pic, "settings.ppm")
                    raise
                self.x.key("Return")
                self.assertEqual(run.wait_exit(30), 0)

    def test_enter_and_space_close_it_other_keys_do_not(self):
        for key in ("Return", "space"):
            with self.subTest(key=key):
                run, _, _ = self.open_dialog("/c")
                self.x.key("a")
                self.x.key("F1")
                self.assert_stays_running(run, 0.3)
                self.x.key(key)
                self.assertEqual(run.wait_exit(30), 0)
                self.assertEqual(run.windows(), [])
                self.assertEqual(run.stderr_lines(), [])

    def test_each_click_on_the_link_starts_the_web_link_command_and_the_dialog_stays(self):
        bin_dir = self.program_copy().folder
        opened = os.path.join(bin_dir, "opened.txt")
        fake = os.path.join(bin_dir, "xdg-open")
        with open(fake, "w") as f:
            # One line a run: the number of arguments, then the arguments.
            f.write('#!/bin/sh\necho "$# $*" >> "%s"\n' % opened)
        os.chmod(fake, os.stat(fake).st_mode | stat.S_IXUSR)
        run, window, g = self.open_dialog("/c", env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})

        self.x.mouse_move(g.abs_x + 200, g.abs_y + 100)
        elsewhere = pointer(self.x)
        self.x.mouse_move(g.abs_x + LINK_POINT[0], g.abs_y + LINK_POINT[1])
        over_link = wait_until(lambda: (lambda p: p if p.hot_spot == (12, 1) else None)(pointer(self.x)),
                               timeout=60, message="the link pointer")
        self.assertEqual((over_link.width, over_link.height), (32, 32))
        self.assertNotEqual(elsewhere.hot_spot, (12, 1))

        def lines():
            try:
                with open(opened) as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        for count in (1, 2):
            self.x.click(1)
            wait_until(lambda: len(lines()) >= count, timeout=60, message="the web link command")
            self.assertEqual(len(lines()), count)
            for line in lines():
                argc, _, argument = line.partition(" ")
                self.assertEqual(argc, "1", line)
                self.assertTrue(names_the_web_host(argument), line)
            self.assertTrue(run.running())
            self.assertEqual(self.x.geometry(window).map_state, "IsViewable")
        self.x.key("Return")
        self.assertEqual(run.wait_exit(30), 0)


def names_the_web_host(argument):
    """The maker's host, bare or as a web address of that host alone."""
    if argument == WEB_HOST:
        return True
    url = urllib.parse.urlsplit(argument)
    return url.scheme in ("http", "https") and url.hostname == WEB_HOST and url.path in ("", "/")


def is_grey(v):
    # Not the near-white inside the smoothed contact text.
    r, g, b = v >> 16, (v >> 8) & 255, v & 255
    return r == g == b and r <= 240


def intersection(a, b):
    box = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return box if box[0] < box[2] and box[1] < box[3] else (0, 0, 0, 0)


def bounds_of_any(pic, values, box):
    """Smallest box holding every pixel of box whose value is in values."""
    wanted = set(values)
    found = None
    for y in range(box[1], box[3]):
        xs = [box[0] + i for i, v in enumerate(pic.row(y, box[0], box[2])) if v in wanted]
        if xs:
            found = (xs[0], y, xs[-1] + 1, y + 1) if found is None else (
                min(found[0], xs[0]), found[1], max(found[2], xs[-1] + 1), y + 1)
    return found


if __name__ == "__main__":
    main()
