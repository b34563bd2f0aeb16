"""The Arabic contact text of the settings dialog under Wine, next to the
Linux build's: the letters of a word join, so the text is drawn in long
strokes, not in one short piece a letter. Reads the white ink of the text
on the green dialog in both pictures and prints the figures."""

import wine_session
from saver_session import Picture, SaverTest, keep_picture, wait_until

SIZE = (416, 224)
BLUE = (0, 0, 255)
CONTACT = (8, 16, 409, 201)  # the contact text's box in the client area


def is_ink(v):
    # White text on green: the green never has a red or blue above 60.
    return (v >> 16) > 150 and (v & 255) > 150


def ink_figures(pic, box):
    """(ink pixels, pieces of ink, longest strokes) in box: pieces are the
    8-connected groups of ink pixels, the strokes the horizontal runs of
    ink, of which the mean length of the longest twenty is given."""
    x0, y0, x1, y1 = box
    ink = set()
    runs = []
    for y in range(y0, y1):
        row = pic.row(y, x0, x1)
        run = 0
        for i, v in enumerate(row):
            if is_ink(v):
                ink.add((x0 + i, y))
                run += 1
            elif run:
                runs.append(run)
                run = 0
        if run:
            runs.append(run)
    pieces, seen = 0, set()
    for start in ink:
        if start in seen:
            continue
        pieces += 1
        seen.add(start)
        todo = [start]
        while todo:
            x, y = todo.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in ink and n not in seen:
                        seen.add(n)
                        todo.append(n)
    longest = sorted(runs, reverse=True)[:20]
    return len(ink), pieces, sum(longest) / max(len(longest), 1)


class DialogText(wine_session.BesideLinux, SaverTest):
    def contact_picture(self, x, run, frame_of):
        window = run.wait_for_window(timeout=30)
        g = x.geometry(window)
        frame = frame_of(g)
        ox, oy = g.abs_x + frame, g.abs_y + frame
        dialog = (ox, oy, ox + SIZE[0], oy + SIZE[1])
        pic = wait_until(lambda: (lambda p: p if p.count(BLUE, dialog) > 50 else None)(Picture(x.screenshot())),
                         timeout=60, interval=0.2, message="the dialog painted")
        return pic, (ox + CONTACT[0], oy + CONTACT[1], ox + CONTACT[2], oy + CONTACT[3])

    def test_the_contact_text_joins_its_letters_as_on_linux(self):
        lx = SaverTest.start_server(self)
        wx = self.start_server()
        linux = wine_session.linux_run(lx, ["/c"], self.addCleanup)
        windows = self.start("/c", x=wx)
        a, box_a = self.contact_picture(lx, linux, lambda g: 0)
        # Windows draws the fixed dialog frame inside the window.
        b, box_b = self.contact_picture(wx, windows, lambda g: (g.width - SIZE[0]) // 2)
        la, lb = ink_figures(a, box_a), ink_figures(b, box_b)
        for name, f in (("linux", la), ("wine", lb)):
            print("%-5s %5d ink pixels in %3d pieces, longest strokes %.1f pixels" % ((name,) + f))
        try:
            self.assertGreater(lb[0], 0.8 * la[0], "ink")
            self.assertLess(lb[0], 1.25 * la[0], "ink")
            # Letters drawn apart make many more pieces and short strokes.
            self.assertLess(lb[1], 1.25 * la[1], "pieces of ink")
            self.assertGreater(lb[2], 0.8 * la[2], "longest strokes")
        except AssertionError:
            keep_picture(a, "dialog-linux.ppm")
            keep_picture(b, "dialog-wine.ppm")
            raise
        for run, x in ((linux, lx), (windows, wx)):
            x.key("Return")
            self.assertEqual(run.wait_exit(30), 0)


if __name__ == "__main__":
    wine_session.main()
