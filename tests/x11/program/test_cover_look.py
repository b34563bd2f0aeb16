"""The full-screen cover as it shows on screens of three shapes: the frame
to the pixel, the background picture over the whole window, the clock in
its box, the outlined verse block and the band along the bottom.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_cover_look.py
"""

import os
import subprocess

from cover_geometry import BAND, BAND_TEAL, BAND_TEXT, CORNERS, DARK_RED, YELLOW, CoverLayout, L, is_yellowish
from saver_session import (Picture, SaverTest, StretchedPicture, background_bmp, difference, keep_picture, main,
                           stage_dir, wait_until)

# How far a pixel of the bare background may stray from the picture
# stretched here (smoothing differs a little between scalers), and how far a
# clock pixel must stray to count as the clock.
BACKGROUND_TOLERANCE = 12
CLOCK_CONTRAST = 40


def inside(box, x, y):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


def near(color, margin):
    """A test of an (r, g, b) being within `margin` of `color` in every channel."""
    return lambda v: all(abs(a - b) <= margin for a, b in zip(v, color))


def bounds_where(pic, predicate, box):
    """Smallest box holding every pixel of box whose (r, g, b) satisfies predicate."""
    found = None
    for v in pic.histogram(box):
        if predicate((v >> 16, (v >> 8) & 255, v & 255)):
            b = pic.bounds(((v >> 16), (v >> 8) & 255, v & 255), box)
            found = b if found is None else (min(found[0], b[0]), min(found[1], b[1]),
                                             max(found[2], b[2]), max(found[3], b[3]))
    return found


class CoverLook(SaverTest):
    needs_server = False

    def show_cover(self, width, height):
        x = self.start_server(width, height)
        run = self.start("/s", x=x)
        window = run.wait_for_window()
        g = x.geometry(window)
        self.assertEqual((g.abs_x, g.abs_y, g.width, g.height), (0, 0, width, height))
        layout = CoverLayout(width, height)
        background = StretchedPicture(background_bmp(), width, height)

        # Wait for the first complete picture: the title in the verse block
        # and the clock's hour marks, which are drawn in the frame's light
        # green.
        def painted():
            pic = Picture(x.screenshot())
            clock_drawn = pic.count(L, layout.clock) > 100
            return pic if clock_drawn and pic.count(DARK_RED, layout.label2) > 200 else None

        pic = wait_until(painted, timeout=60, interval=0.2, message="the cover painted")
        return pic, layout, background

    def check_frame(self, pic, clock=None):
        """The frame band along every edge and in the corners. Where the
        clock reaches over the left, right or bottom edge it is drawn above
        them (not above the top edge or the corners), so the edges are not
        looked at there."""
        W, H = pic.width, pic.height
        hidden = (lambda x, y: inside(clock, x, y)) if clock else (lambda x, y: False)
        for i, colour in enumerate(BAND):
            for y in range(5, H - 5):
                if not hidden(i, y):
                    self.assertEqual(pic.pixel(i, y), colour, "left edge at (%d, %d)" % (i, y))
                if not hidden(W - 1 - i, y):
                    self.assertEqual(pic.pixel(W - 1 - i, y), colour, "right edge at (%d, %d)" % (W - 1 - i, y))
            for x in range(5, W - 5):
                self.assertEqual(pic.pixel(x, i), colour, "top edge at (%d, %d)" % (x, i))
                if not hidden(x, H - 1 - i):
                    self.assertEqual(pic.pixel(x, H - 1 - i), colour, "bottom edge at (%d, %d)" % (x, H - 1 - i))
        origins = {"top_left": (0, 0), "top_right": (W - 5, 0), "bottom_left": (0, H - 5),
                   "bottom_right": (W - 5, H - 5)}
        for name, (ox, oy) in origins.items():
            got = [[pic.pixel(ox + c, oy + r) for c in range(5)] for r in range(5)]
            self.assertEqual(got, CORNERS[name], name + " corner")

    def check_band(self, pic):
        """The band under the credit line: across the whole width between the
        frame's edges, a label's height above the bottom edge of the frame."""
        W, H = pic.width, pic.height
        found = pic.bounds(BAND_TEAL, (0, H // 2, W, H))
        self.assertIsNotNone(found, "no band")
        x0, top, x1, bottom = found
        self.assertEqual((x0, x1), (5, W - 5), "the band runs from frame to frame")
        ticker_height = H - 5 - top
        self.assertTrue(10 <= ticker_height <= 30, "band top %d" % top)
        self.assertEqual(bottom, min(top + 16, H - 5), "the band is 240 twips high, under the frame")
        area = (x1 - x0) * (bottom - top)
        self.assertGreater(pic.count(BAND_TEAL, found), 0.8 * area, "the band is mostly bare")
        # Its own short text, left-aligned in mid green.
        text = pic.bounds(BAND_TEXT, found)
        self.assertIsNotNone(text, "the band's text")
        self.assertLess(text[2], W // 2)
        return top

    def check_verse_block(self, pic, layout):
        inner = pic.count(DARK_RED, layout.label2)
        self.assertGreater(inner, 200, "dark red text in the main verse layer")
        self.assertEqual(pic.count(DARK_RED), inner, "dark red text outside the main verse layer")
        # The outline layers show one pixel beside the main layer, so where
        # glyph edges do not fall on whole pixels (unhinted outlines) no
        # pixel need be wholly theirs: yellow within a small margin.
        yellow = near(YELLOW, 16)
        outline = pic.count_where(yellow, layout.verse_block)
        self.assertGreater(outline, 0, "yellow outline pixels in the verse block")
        self.assertEqual(pic.count_where(yellow), outline, "yellow outline outside the verse block")
        # The outline is one pixel wide and mostly smoothed into its
        # neighbours: count the yellowish pixels too.
        yellowish = pic.count_where(is_yellowish, layout.verse_block)
        self.assertGreater(yellowish, 100, "yellowish outline pixels in the verse block")
        self.assertEqual(pic.count_where(is_yellowish), yellowish, "yellowish pixels outside the verse block")
        # The outline lies round the text: yellow pixels only where dark red
        # text is near.
        red = pic.bounds(DARK_RED, layout.label2)
        outline = bounds_where(pic, yellow, layout.verse_block)
        self.assertTrue(red[0] - 2 <= outline[0] and outline[2] <= red[2] + 2
                        and red[1] - 2 <= outline[1] and outline[3] <= red[3] + 2, (red, outline))

    def check_background_and_clock(self, pic, layout, background, band_top):
        W, H = pic.width, pic.height
        covered = [(0, 0, W, 5), (0, 0, 5, H), (W - 5, 0, W, H), (0, band_top, W, H), layout.clock,
                   layout.verse_block]
        worst = (0, None)
        clock_marks = []
        step = 3
        for y in range(0, H, step):
            for x in range(0, W, step):
                d = difference(pic.pixel(x, y), background.pixel(x, y))
                if inside(layout.clock, x, y):
                    if d > CLOCK_CONTRAST and not inside(layout.verse_block, x, y):
                        clock_marks.append((x, y))
                elif not any(inside(box, x, y) for box in covered) and d > worst[0]:
                    worst = (d, (x, y))
        self.assertLessEqual(worst[0], BACKGROUND_TOLERANCE,
                             "the background picture stretched over the window, worst at %s" % (worst[1],))
        # The clock face is round, centred in its square box and nearly
        # fills it; outside the box the background check above found
        # nothing of it.
        x0, y0, x1, y1 = layout.clock
        xs, ys = [p[0] for p in clock_marks], [p[1] for p in clock_marks]
        for low, high, box_low, box_high in ((min(xs), max(xs), x0, x1), (min(ys), max(ys), y0, y1)):
            self.assertGreater(high - low, 0.9 * (box_high - box_low), "the clock fills its box")
            self.assertLessEqual(abs((low + high) - (box_low + box_high - 1)), 2 * step, "the clock is centred")

    def check_cover(self, width, height):
        pic, layout, background = self.show_cover(width, height)
        try:
            self.check_frame(pic)
            band_top = self.check_band(pic)
            self.check_verse_block(pic, layout)
            self.check_background_and_clock(pic, layout, background, band_top)
        except AssertionError:
            keep_picture(pic, "cover_%dx%d.ppm" % (width, height))
            raise

    def test_landscape_1024_by_768(self):
        self.check_cover(1024, 768)

    def test_wide_1920_by_1080(self):
        self.check_cover(1920, 1080)

    def test_portrait_768_by_1024(self):
        self.check_cover(768, 1024)

    def test_a_screen_too_narrow_for_the_verse_block_still_shows_the_rest(self):
        # At 1080 x 1920 the room right of the clock is less than nothing:
        # the verse block gets no width and shows nothing, the rest stays.
        # The clock, half the screen's height, reaches over the right edge.
        width, height = 1080, 1920
        x = self.start_server(width, height)
        run = self.start("/s", x=x)
        run.wait_cover()
        layout = CoverLayout(width, height)
        pic = wait_until(lambda: (lambda p: p if p.count(L, layout.clock) > 100 else None)(Picture(x.screenshot())),
                         timeout=60, interval=0.2, message="the clock painted")
        try:
            self.assertGreater(layout.clock[2], width)
            self.check_frame(pic, clock=layout.clock)
            # ...and is drawn above it: the edge's light line is broken there.
            broken = sum(1 for y in range(layout.clock[1], layout.clock[3]) if pic.pixel(width - 3, y) != L)
            self.assertGreater(broken, 100)
            self.check_band(pic)
            self.assertEqual(pic.count(DARK_RED), 0)
            self.assertEqual(pic.count_where(is_yellowish), 0)
        except AssertionError:
            keep_picture(pic, "cover_%dx%d.ppm" % (width, height))
            raise
        self.assertTrue(run.running())


class RecitationFont(SaverTest):
    needs_server = False

    def test_the_font_file_holds_the_face_the_verse_labels_ask_for(self):
        result = subprocess.run(["fc-scan", "--format", "%{family}", os.path.join(stage_dir(), "Scr11.inf")],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split(","), ["Surat_Tavrin"])


if __name__ == "__main__":
    main()
