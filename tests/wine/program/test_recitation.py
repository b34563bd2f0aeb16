"""The Windows screen saver's verses under Wine follow the audio position
(its trace, TAVRIN_TRACE), and a missing or corrupt s14.mp3 shows the
fallback text while the credit line goes on (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_recitation")
Recitation = wine_session.windows_twin(linux.Recitation)
AudioThatCannotBePlayed = wine_session.windows_twin(linux.AudioThatCannotBePlayed)

if __name__ == "__main__":
    wine_session.main()
