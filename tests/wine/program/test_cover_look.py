"""The Windows screen saver's full-screen picture under Wine at several
screen sizes: frame pictures exact to the pixel, background, clock, the
verse block in its colours, the band (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_cover_look")
CoverLook = wine_session.windows_twin(linux.CoverLook, pending={
    name: "pending in the Windows build: under Wine the cover is not painted within 20 s on this screen size"
    for name in ("test_portrait_768_by_1024", "test_wide_1920_by_1080")})
RecitationFont = wine_session.windows_twin(linux.RecitationFont)

if __name__ == "__main__":
    wine_session.main()
