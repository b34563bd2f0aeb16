"""The Windows screen saver under Wine on a display of two monitors: the
show on the primary monitor, the other black with the pointer hidden,
input there ending it, no window left (the Linux build's checks)."""

import wine_session
from saver_session import pointer_visible, wait_until
from wineharness import Wine

linux = wine_session.linux_tests("test_monitors")


class Monitors(wine_session.windows_twin(linux.Monitors)):
    def prepare_server(self, x):
        x.wine = Wine(x, "program")
        self.addCleanup(x.wine.stop)  # before the server stops

    def start_cover(self, x, rest_at):
        # Windows reports a movement to a window that appears under the
        # pointer, at the pointer's resting place: that is the first
        # movement, which only stores the position (see test_input).
        x.mouse_move(*rest_at)
        run = self.start("/s", x=x)
        run.wait_cover(60)
        wait_until(lambda: not pointer_visible(x), timeout=60, message="the pointer hidden")
        self.assert_stays_running(run, 0.3)
        return run


if __name__ == "__main__":
    wine_session.main()
