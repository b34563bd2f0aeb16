"""The Windows screen saver's full-screen picture under Wine at several
screen sizes: frame pictures exact to the pixel, background, clock, the
verse block in its colours, the band (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_cover_look")
CoverLook = wine_session.windows_twin(linux.CoverLook)
RecitationFont = wine_session.windows_twin(linux.RecitationFont)

if __name__ == "__main__":
    wine_session.main()
