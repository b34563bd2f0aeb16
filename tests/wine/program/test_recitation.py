"""The Windows screen saver's verses under Wine follow the audio position
(its trace, TAVRIN_TRACE), and a missing or corrupt s14.mp3 shows the
fallback text while the credit line goes on (the Linux build's checks).
Without any sound device the recording plays against the clock, so the
verses still move on."""

import os
import shutil
import tempfile

import wine_session
from saver_session import SaverTest

linux = wine_session.linux_tests("test_recitation")
Recitation = wine_session.windows_twin(linux.Recitation)
AudioThatCannotBePlayed = wine_session.windows_twin(linux.AudioThatCannotBePlayed)
HugeRecording = wine_session.windows_twin(linux.HugeRecording)


class NoSoundDevice(wine_session.WineSession, SaverTest):
    def test_the_verses_move_on_without_a_sound_device(self):
        # ALSA's own configuration alone: on a machine without a sound card
        # no playback device opens (the harness otherwise adds a null one).
        folder = tempfile.mkdtemp(prefix="tavrin-alsa-")
        self.addCleanup(shutil.rmtree, folder, True)
        conf = os.path.join(folder, "asound.conf")
        with open(conf, "w") as f:
            f.write("</usr/share/alsa/alsa.conf>\n")
        run = self.start("/s", env={"ALSA_CONFIG_PATH": conf})
        run.wait_cover(60)
        trace = run.trace
        trace.wait_for("player Run")
        self.assertEqual([r[2] for r in trace.find("player Run")], ["ok"])
        # Verse 1 comes at its cue, about 2.7 s into the recording.
        trace.wait_for("caption Label2", r"\[1\]", timeout=60)
        positions = [float(p[2]) for p in trace.find("player CurrentPosition")]
        self.assertEqual(positions, sorted(positions))
        self.assertGreater(positions[-1], 2.0, positions[-5:])
        self.assertTrue(run.running())


if __name__ == "__main__":
    wine_session.main()
