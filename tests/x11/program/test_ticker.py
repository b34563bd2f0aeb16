"""The credit line along the bottom of the full-screen cover, read from the
screen: it waits four seconds in its design colour, then every tick moves
it two pixels to the left and gives it the next colour of its cycle.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_ticker.py
"""

import time

from cover_geometry import TICKER_TEAL, read_ticker
from saver_session import Picture, SaverTest, keep_picture, main, wait_until


class CreditTicker(SaverTest):
    def reading(self):
        before = self.trace_clock_ms()
        pic = Picture(self.x.screenshot())
        after = self.trace_clock_ms()
        return pic, read_ticker(pic, x_min=self.width // 2), before, after

    def first_reading(self):
        """The first picture with the credit line painted on its band."""
        def painted():
            shot = self.reading()
            return shot if shot[1] is not None and shot[1].left is not None else None

        return wait_until(painted, timeout=10, interval=0.05, message="the credit line painted")

    def test_it_waits_four_seconds_then_moves_two_pixels_and_one_colour_a_tick(self):
        run = self.start("/s")
        run.wait_cover()
        created = run.trace.wait_for("interval Timer1", "^4000$")[0]

        # Before its first tick: the design colour, and its left edge one
        # label height (not one width) in from the right edge of the screen.
        pic, first, shot_started, _ = self.first_reading()
        # The first tick may come at any moment after the screenshot: only
        # one before it makes the picture too late. Compared by the clock
        # the trace is stamped with.
        early = run.trace.find("interval Timer1", "^100$")
        self.assertTrue(not early or early[0][0] > shot_started, "the screenshot came too late")
        label_height = self.height - 5 - first.band_top
        try:
            self.assertEqual(first.colour, TICKER_TEAL)
            self.assertEqual(first.left, self.width - label_height)
        except AssertionError:
            keep_picture(pic, "ticker_waiting.ppm")
            raise

        first_tick = run.trace.wait_for("interval Timer1", "^100$", timeout=15)[0]
        self.assertGreater(first_tick, shot_started)
        self.assertGreaterEqual(first_tick - created, 3990)
        self.assertLess(first_tick - created, 4000 + 1500)

        # Tick n (from 0) shows red n, green 2n, blue 3n (while n < 86) and
        # has moved the line n + 1 times two pixels.
        seen = []
        for _ in range(5):
            # The next look waits for the line to have moved on (a busy
            # machine may hold a tick back), up to a deadline.
            if seen:
                time.sleep(0.4)
                def moved_on():
                    r = self.reading()[1]
                    return r is not None and r.colour is not None and r.colour[0] != seen[-1][1]

                wait_until(moved_on, timeout=5, interval=0.05, message="the credit line moved on")
            pic, r, before, after = self.reading()
            try:
                n = r.colour[0]
                self.assertEqual(r.colour, (n, 2 * n, 3 * n), "colour of the cycle")
                self.assertEqual(r.left, first.left - 2 * (n + 1), "two pixels a tick")
                self.assertLessEqual(n, (after - first_tick) / 100 + 1, "faster than ten ticks a second")
            except AssertionError:
                keep_picture(pic, "ticker_running.ppm")
                raise
            seen.append(((before + after) / 2, n))
        self.assertEqual([n for _, n in seen], sorted({n for _, n in seen}), "it moves on at every look")
        (t0, n0), (t1, n1) = seen[0], seen[-1]
        rate = (n1 - n0) / ((t1 - t0) / 1000)
        self.assertTrue(5 <= rate <= 12, "%.1f ticks a second, about 10 expected" % rate)
        self.assertTrue(run.running())


if __name__ == "__main__":
    main()
