"""The Windows screen saver's settings dialog under Wine: its switches, its
size, controls and colours, the keys that close it (the Linux build's
checks)."""

import wine_session

linux = wine_session.linux_tests("test_config")
SettingsDialog = wine_session.windows_twin(linux.SettingsDialog, not_on_windows={
    "test_each_click_on_the_link_starts_the_web_link_command_and_the_dialog_stays":
        "the Windows build opens the link with ShellExecuteW; the Linux check watches a stand-in xdg-open",
})

if __name__ == "__main__":
    wine_session.main()
