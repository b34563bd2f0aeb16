"""The Windows screen saver under Wine, started from another current
directory than its folder, draws the verses in the recitation font, as a
run started in its folder does (the Linux build's check)."""

import wine_session

linux = wine_session.linux_tests("test_font_lookup")

FontLookup = wine_session.windows_twin(linux.FontLookup)

if __name__ == "__main__":
    wine_session.main()
