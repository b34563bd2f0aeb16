"""The Windows screen saver's settings dialog under Wine: its switches, its
size, controls and colours, the keys that close it (the Linux build's
checks)."""

import wine_session

linux = wine_session.linux_tests("test_config")


class SettingsDialog(wine_session.windows_twin(linux.SettingsDialog, not_on_windows={
        "test_each_click_on_the_link_starts_the_web_link_command_and_the_dialog_stays":
        "the Windows build opens the link with ShellExecuteW; the Linux check watches a stand-in xdg-open"})):

    def client_area(self, g):
        # Windows draws the fixed dialog frame inside the window, the same
        # width on every side (no caption): the client area lies within it.
        frame = (g.width - linux.SIZE[0]) // 2
        self.assertTrue(0 <= frame <= 4, "a frame of %d pixels" % frame)
        return g.abs_x + frame, g.abs_y + frame, g.width - 2 * frame, g.height - 2 * frame


if __name__ == "__main__":
    wine_session.main()
