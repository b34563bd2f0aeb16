"""Real input on the Windows screen saver's full-screen cover under Wine:
a one-pixel movement, a click, Enter and Esc end it, the pointer shows
again; a pointer at rest and other keys end nothing (the Linux build's
checks)."""

import wine_session

linux = wine_session.linux_tests("test_input")
ExitOnInput = wine_session.windows_twin(linux.ExitOnInput)

if __name__ == "__main__":
    wine_session.main(pending=wine_session.COVER_PENDING)
