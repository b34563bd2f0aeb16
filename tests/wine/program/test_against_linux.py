"""The Windows screen saver under Wine next to the Linux build on screens of
the same size, at the same moment: same caption, both pictures taken within
the same second of the clock. Prints the difference of each part of the
picture; the frame must be equal to the pixel, and the background, the
clock and the verse block may differ strongly in only a few pixels (text
and vector edges are drawn by the same libraries, antialiasing and the
hinting of glyph outlines may round differently). The credit line moves
on its own timer and is only shown."""

import time

import wine_session
from cover_geometry import BAND_TEAL, CoverLayout
from saver_session import Picture, SaverTest, keep_picture

SIZE = (1024, 768)
STRONG = 48  # a channel difference that the eye sees at once


def compare(a, b, box, exclude=()):
    """(pixels, mean channel difference, pixels that differ strongly) in box."""
    x0, y0, x1, y1 = box
    total = diff_sum = strong = 0
    for y in range(y0, y1):
        ra, rb = a.row(y, x0, x1), b.row(y, x0, x1)
        for i, (va, vb) in enumerate(zip(ra, rb)):
            if any(e[0] <= x0 + i < e[2] and e[1] <= y < e[3] for e in exclude):
                continue
            total += 1
            if va == vb:
                continue
            d = [abs(((va >> s) & 255) - ((vb >> s) & 255)) for s in (16, 8, 0)]
            diff_sum += sum(d) / 3
            strong += max(d) > STRONG
    return total, diff_sum / max(total, 1), strong


class AgainstLinux(wine_session.BesideLinux, SaverTest):
    width, height = SIZE

    def start_linux(self, x):
        return wine_session.linux_run(x, ["/s"], self.addCleanup)

    def test_the_two_builds_draw_the_same_picture(self):
        lx = saver_session_server(self)
        wx = self.start_server()
        linux = self.start_linux(lx)
        windows = self.start("/s", x=wx)
        linux.wait_cover(60)
        windows.wait_cover(60)
        # Verse 1 stays for some fifteen seconds: a caption both have had
        # the time to paint, not one that a slower start is still drawing.
        for run in (linux, windows):
            run.trace.wait_for("caption Label2", r"\[1\]", timeout=40)
        time.sleep(1.0)
        # A moment is conclusive when both pictures were taken in one second
        # of the clock and under one caption; a busy machine makes fewer
        # moments so, and the quick screenshots make more: looked for up to
        # a minute.
        end = time.monotonic() + 60
        while True:
            caption = linux.trace.captions()[-1][1]
            started = time.time()
            a, b = Picture(lx.quick_screenshot()), Picture(wx.quick_screenshot())
            same_second = int(started) == int(time.time())
            if same_second and caption == linux.trace.captions()[-1][1] == windows.trace.captions()[-1][1]:
                break
            if time.monotonic() > end:
                self.fail("no moment with the same caption in the same second (captions %r and %r)"
                          % (linux.trace.captions()[-1][1][-12:], windows.trace.captions()[-1][1][-12:]))
            time.sleep(0.1)
        keep_picture(a, "linux-side.ppm")
        keep_picture(b, "wine-side.ppm")

        W, H = SIZE
        layout = CoverLayout(W, H)
        band = a.bounds(BAND_TEAL, (0, H // 2, W, H)) or (0, H, W, H)
        band = (0, band[1], W, H)
        frame_edges = [(0, 0, W, 5), (0, H - 5, W, H), (0, 0, 5, H), (W - 5, 0, W, H)]
        parts = {
            "frame": [compare(a, b, e) for e in frame_edges],
            "clock": [compare(a, b, layout.clock)],
            "verse block": [compare(a, b, layout.verse_block)],
            "background": [compare(a, b, (5, 5, W - 5, band[1]), exclude=(layout.clock, layout.verse_block))],
            "credit line": [compare(a, b, band)],
        }
        figures = {}
        for name, results in parts.items():
            total = sum(r[0] for r in results)
            mean = sum(r[0] * r[1] for r in results) / max(total, 1)
            strong = sum(r[2] for r in results)
            figures[name] = (total, mean, strong)
            print("%-12s %7d pixels, mean difference %.2f of 255, %d differ strongly (%.2f %%)"
                  % (name, total, mean, strong, 100.0 * strong / max(total, 1)))
        self.assertEqual(figures["frame"][2], 0, "the frame differs")
        # The verse block's glyphs stand on the same pixels; Linux hints
        # their outlines slightly in height (FreeType), the Windows build
        # fills them as they are, so some edge pixels differ.
        for name in ("clock", "background", "verse block"):
            total, mean, strong = figures[name]
            self.assertLess(strong / total, 0.03, "%s differs in %d pixels" % (name, strong))


def saver_session_server(test):
    """A plain X server for the Linux program (no Wine prefix on it)."""
    return SaverTest.start_server(test)


if __name__ == "__main__":
    wine_session.main()
