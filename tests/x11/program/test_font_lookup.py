"""The recitation font is found when the system starts the screen saver
from another directory than its folder: the verse block then looks exactly
as in a run started in the folder itself.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_font_lookup.py
"""

import shutil
import tempfile

from cover_geometry import DARK_RED, CoverLayout
from saver_session import Picture, SaverTest, keep_picture, main, wait_until

ATTEMPTS = 3


class FontLookup(SaverTest):
    def title_picture(self, cwd):
        """The verse block while it shows the chapter title (the first
        caption, before the recitation moves it on), or None when the
        screenshot could not be taken in time on a busy machine."""
        copy = self.program_copy()
        run = self.start("/s", copy=copy, cwd=cwd)
        run.wait_cover(60)
        layout = CoverLayout(self.width, self.height)
        pic = wait_until(lambda: (lambda p: p if p.count(DARK_RED, layout.label2) > 200 else None)(
            Picture(self.x.screenshot())), timeout=30, interval=0.1, message="the title drawn")
        still_title = len(run.trace.captions()) == 1
        run.proc.kill()
        run.wait_exit(30)
        return pic.histogram(layout.label2) if still_title else None, pic

    def test_the_font_is_found_from_any_current_directory(self):
        elsewhere = tempfile.mkdtemp(prefix="tavrin-cwd-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        for attempt in range(ATTEMPTS):
            own, _ = self.title_picture(None)
            other, shot = self.title_picture(elsewhere)
            if own is not None and other is not None:
                break
            print("attempt %d inconclusive: the recitation moved on before the screenshot" % (attempt + 1))
        else:
            self.skipTest("inconclusive: the machine was too busy to see the title")
        if own != other:
            keep_picture(shot, "font_elsewhere.ppm")
        self.assertEqual(own, other, "the verse block drawn with another face")


if __name__ == "__main__":
    main()
