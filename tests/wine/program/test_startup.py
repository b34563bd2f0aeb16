"""Start-up of the Windows screen saver under Wine: the full-screen
switches, the titles of a first and a second instance and the immediate end
of a third (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_startup")
FullScreenStart = wine_session.windows_twin(linux.FullScreenStart, not_on_windows={
    "test_input_while_the_program_starts_ends_it":
        "the check holds the start back with the X11 build's start lock; and under Wine a key or click that "
        "reaches no Wine window is not known to Wine, so GetLastInputInfo cannot report it",
})

if __name__ == "__main__":
    wine_session.main()
