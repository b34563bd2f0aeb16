"""The Windows screen saver's verses under Wine follow the audio position
(its trace, TAVRIN_TRACE), and a missing or corrupt s14.mp3 shows the
fallback text while the credit line goes on (the Linux build's checks)."""

import wine_session

linux = wine_session.linux_tests("test_recitation")
Recitation = wine_session.windows_twin(linux.Recitation, pending={
    "test_the_verses_follow_the_audio_position":
        "pending: passes under Wine on a quiet machine, but on a loaded one the first playback start came "
        "3.6 s after the cover (the shared check allows 3.5 s); needs a tolerance of the Windows build's own"})
AudioThatCannotBePlayed = wine_session.windows_twin(linux.AudioThatCannotBePlayed)

if __name__ == "__main__":
    wine_session.main()
