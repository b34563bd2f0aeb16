"""`/cues` on the Windows build under Wine prints the same cue times as the
Linux build for the same recording: one analysis, the same on both systems,
and the switch takes a quoted Windows path."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import wine_session
from saver_session import SaverTest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
VERSES = "12-15"
TAG = re.compile(r"^\[(\d+):(\d+\.\d+)\](.*)$")


def timed_rows(lrc):
    """[(seconds, text)] of an LRC file's time-tagged lines."""
    rows = []
    for line in lrc.splitlines():
        m = TAG.match(line.rstrip("\r"))
        if m:
            rows.append((int(m.group(1)) * 60 + float(m.group(2)), m.group(3)))
    return rows


class Cues(wine_session.BesideLinux, SaverTest):
    def make_recording(self):
        folder = tempfile.mkdtemp(prefix="tavrin-cues-")
        self.addCleanup(shutil.rmtree, folder, True)
        subprocess.run([sys.executable, "-B", os.path.join(TOP, "tools", "recordings", "make_recording.py"),
                        "--out", folder, "--verses", VERSES, "medium"], check=True, capture_output=True, timeout=600)
        # A name with a space, as Windows folders often have.
        path = os.path.join(folder, "my recording.mp3")
        os.rename(os.path.join(folder, "medium-v%s.mp3" % VERSES), path)
        return path

    def test_the_windows_build_prints_the_linux_build_s_cue_times(self):
        recording = self.make_recording()
        cache = tempfile.mkdtemp(prefix="tavrin-cache-")
        self.addCleanup(shutil.rmtree, cache, True)
        linux = subprocess.run([os.path.join(wine_session.LINUX_STAGE, "Tavrin Screen Saver.scr"), "--cues",
                                recording, "--verses", VERSES], capture_output=True, text=True, timeout=120,
                               env=dict(os.environ, XDG_CACHE_HOME=cache))
        self.assertEqual(linux.returncode, 0, linux.stderr)

        x = self.start_server()
        copy = self.program_copy()
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = x.wine.spawn([copy.path, "/cues", x.wine.windows_path(recording), "--verses", VERSES],
                                stdout=out, stderr=err)
            status = proc.wait(180)
            out.seek(0)
            err.seek(0)
            windows_out, windows_err = out.read().decode("utf-8"), err.read().decode(errors="replace")
        self.assertEqual(status, 0, windows_err)
        self.assertIn("source: analysis", windows_err)
        a, b = timed_rows(linux.stdout), timed_rows(windows_out)
        self.assertEqual(len(a), 7)  # rows 0 and 1, verses 12 to 15, the closing row
        self.assertEqual([text for _, text in a], [text for _, text in b])
        for (ta, _), (tb, _) in zip(a, b):
            self.assertAlmostEqual(ta, tb, delta=0.011)


if __name__ == "__main__":
    wine_session.main()
