"""Real input on the Windows screen saver's full-screen cover under Wine:
a one-pixel movement, a click, Enter and Esc end it, the pointer shows
again; a pointer at rest and other keys end nothing (the Linux build's
checks)."""

import wine_session

from saver_session import pointer_visible, wait_until

linux = wine_session.linux_tests("test_input")


class ExitOnInput(wine_session.windows_twin(linux.ExitOnInput, pending={
        "test_a_one_pixel_movement_a_click_enter_esc_and_space_end_it":
        "pending in the Windows build: under Wine the second cover started on the same display leaves the "
        "pointer visible over itself, although its ShowCursor count is -1 and Wine saw the pointer enter "
        "its window (outside this test's sequence the same starts hide it)"})):
    def start_cover(self):
        run = self.start("/s")
        run.wait_cover()
        self.x.mouse_move(*linux.BACKGROUND)
        self.assert_stays_running(run, 0.3)
        # Wine puts the hidden pointer on the X window when it next handles
        # the pointer there, a moment after the movement.
        wait_until(lambda: not pointer_visible(self.x), timeout=5, message="the pointer hidden over the cover")
        return run


if __name__ == "__main__":
    wine_session.main()
