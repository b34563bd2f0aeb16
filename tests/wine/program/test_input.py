"""Real input on the Windows screen saver's full-screen cover under Wine:
a one-pixel movement, a click, Enter and Esc end it, the pointer shows
again; a pointer at rest and other keys end nothing (the Linux build's
checks)."""

import wine_session

from saver_session import pointer_visible, wait_until

linux = wine_session.linux_tests("test_input")


class ExitOnInput(wine_session.windows_twin(linux.ExitOnInput)):
    def start_cover(self):
        # Windows reports a movement to a window that appears under the
        # pointer, at the pointer's resting place: that is the cover's first
        # movement, which only stores the position. So the pointer rests on
        # the background before the start; a movement after the start would
        # be the second one and end the screen saver (the X11 build reports
        # no such movement, so the Linux check moves it after the start).
        self.x.mouse_move(*linux.BACKGROUND)
        run = self.start("/s")
        run.wait_cover()
        # Wine puts the hidden pointer on the X window when it handles the
        # pointer there, a moment after the window appears.
        wait_until(lambda: not pointer_visible(self.x), timeout=60, message="the pointer hidden over the cover")
        self.assert_stays_running(run, 0.3)
        return run


if __name__ == "__main__":
    wine_session.main()
