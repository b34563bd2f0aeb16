"""The credit line along the bottom of the full-screen cover, read from the
screen: it waits four seconds in its design colour, then every tick moves
it two pixels to the left and gives it the next colour of its cycle.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_ticker.py
"""

from cover_geometry import TICKER_TEAL, read_ticker
from saver_session import (SCHEDULING_DELAY_MS, Inconclusive, Picture, SaverTest, keep_picture, main,
                           until_conclusive, wait_until)


def cycle_colour(n):
    """The colour tick n (from 0) shows: red, green and blue count on by 1,
    2 and 3 a tick, each back to 0 past 255."""
    red = green = blue = 0
    for _ in range(n):
        red, green, blue = red + 1, green + 2, blue + 3
        red, green, blue = (c if c <= 255 else 0 for c in (red, green, blue))
    return red, green, blue


class CreditTicker(SaverTest):
    def reading(self, x):
        before = self.trace_clock_ms()
        pic = Picture(x.quick_screenshot())
        after = self.trace_clock_ms()
        return pic, read_ticker(pic, x_min=x.width // 2), before, after

    def first_reading(self, x):
        """The first picture with the credit line painted on its band."""
        def painted():
            shot = self.reading(x)
            return shot if shot[1] is not None and shot[1].left is not None else None

        return wait_until(painted, timeout=60, interval=0.02, message="the credit line painted")

    def look_before_the_first_tick(self, look):
        """A fresh start and its first look at the credit line, taken before
        the line's first tick: (x, run, created, first tick, picture,
        reading). A look taken after that tick is inconclusive."""
        x = self.server_for_look(look)
        run = self.start("/s", x=x)
        try:
            # Looking as soon as the form is loaded (a cheap wait on the
            # trace file, leaving the CPU to the program): the line must be
            # seen within the four seconds, which a slow start eats into.
            run.trace.wait_for("caption Label6")
            pic, first, shot_started, _ = self.first_reading(x)
            created = run.trace.wait_for("interval Timer1", "^4000$")[0]
            # The first tick may come at any moment after the screenshot was
            # started; one before it makes the look too late to tell the
            # waiting picture. Compared by the clock the trace is stamped with.
            first_tick = run.trace.wait_for("interval Timer1", "^100$", timeout=60)[0]
            if first_tick <= shot_started:
                raise Inconclusive("the first screenshot was started %d ms after the first tick"
                                   % (shot_started - first_tick))
            # The picture itself may show a tick (the test's clock and the
            # program's can differ a little, under Wine): too late as well.
            ticked = [n for n in range(256) if first.colour == cycle_colour(n)]
            if first.colour != TICKER_TEAL and ticked:
                raise Inconclusive("the first screenshot shows tick %d" % ticked[0])
        except Inconclusive:
            run.stop()
            raise
        return x, run, created, first_tick, pic, first

    def test_it_waits_four_seconds_then_moves_two_pixels_and_one_colour_a_tick(self):
        x, run, created, first_tick, pic, first = until_conclusive(self.look_before_the_first_tick)

        # Before its first tick: the design colour, and its left edge one
        # label height (not one width) in from the right edge of the screen.
        label_height = x.height - 5 - first.band_top
        try:
            self.assertEqual(first.colour, TICKER_TEAL)
            self.assertEqual(first.left, x.width - label_height)
        except AssertionError:
            keep_picture(pic, "ticker_waiting.ppm")
            raise

        self.assertGreaterEqual(first_tick - created, 3990)
        self.assert_keeps_time([(created, 0), (first_tick, 4000)])

        # Tick n (from 0) shows red n (while n < 256) and has moved the line
        # n + 1 times two pixels.
        seen = []
        for _ in range(5):
            # Each look waits for the line to have moved on (the first: to
            # show its first tick, which a busy machine may paint well after
            # the tick was traced; the next ones: a few ticks on), however
            # long a busy machine holds them back.
            def moved_on():
                r = self.reading(x)[1]
                if r is None or r.colour is None:
                    return False
                return r.colour[0] >= seen[-1][2] + 3 if seen else r.colour != TICKER_TEAL

            wait_until(moved_on, timeout=30, interval=0.05, message="the credit line moved on")
            pic, r, before, after = self.reading(x)
            try:
                n = r.colour[0]
                self.assertEqual(r.colour, cycle_colour(n), "colour of the cycle")
                self.assertEqual(r.left, first.left - 2 * (n + 1), "two pixels a tick")
                self.assertLessEqual(n, (after - first_tick) / 100 + 1, "faster than ten ticks a second")
            except AssertionError:
                keep_picture(pic, "ticker_running.ppm")
                raise
            seen.append((before, after, n))
        self.assertEqual([n for _, _, n in seen], sorted({n for _, _, n in seen}), "it moves on at every look")
        # Not slower than a 100 ms timer on a busy machine: the ticks between
        # the first look and the last, had they all been a whole interval
        # late, with one scheduling delay on top, would have been shown.
        (_, after0, n0), (before1, _, n1) = seen[0], seen[-1]
        self.assertLessEqual(before1 - after0, (n1 - n0 + 1) * 2 * 100 + SCHEDULING_DELAY_MS,
                             "%d ticks in %d ms" % (n1 - n0, before1 - after0))
        self.assertTrue(run.running())


if __name__ == "__main__":
    main()
