"""The placeholder recitation: its length, and a tone at every cue.

usage: audio_file_test.py s14.mp3 cues_fallback.txt [script_rows.cpp]
"""

import os
import re
import subprocess
import sys
import unittest

AUDIO = CUES = SCRIPT = None


def cue_times():
    # The same choice as the generator: the script's 55 cues when present.
    if SCRIPT and os.path.exists(SCRIPT):
        found = re.findall(r'"([0-9]{1,3}\.[0-9]{6,7})"', open(SCRIPT, encoding='latin-1').read())
        if len(found) == 55:
            return [float(c) for c in found]
    return [float(line) for line in open(CUES) if line.strip()]


def rms(start, length):
    out = subprocess.run(['sox', AUDIO, '-n', 'trim', '%.4f' % start, '%.4f' % length, 'stat'],
                         check=True, capture_output=True, text=True).stderr
    return float(re.search(r'RMS\s+amplitude:\s+([0-9.]+)', out).group(1))


class AudioFileTest(unittest.TestCase):
    def test_lasts_748_point_2_seconds(self):
        seconds = float(subprocess.run(['soxi', '-D', AUDIO], check=True,
                                       capture_output=True, text=True).stdout)
        self.assertAlmostEqual(seconds, 748.2, delta=0.05)

    def test_is_mono(self):
        channels = subprocess.run(['soxi', '-c', AUDIO], check=True,
                                  capture_output=True, text=True).stdout
        self.assertEqual(channels.strip(), '1')

    def test_a_tone_sounds_at_each_cue_and_not_between(self):
        cues = cue_times()
        self.assertEqual(len(cues), 55)
        # A sample of cues: the first, two close together, one late.
        for cue in (cues[0], cues[15], cues[16], cues[54]):
            loud = rms(cue + 0.06, 0.12)
            quiet = rms(cue - 0.4, 0.3)
            self.assertGreater(loud, 0.02, 'tone at %s' % cue)
            self.assertLess(quiet, 0.005, 'silence before %s' % cue)


if __name__ == '__main__':
    AUDIO, CUES = sys.argv[1], sys.argv[2]
    SCRIPT = sys.argv[3] if len(sys.argv) > 3 else None
    del sys.argv[1:]
    unittest.main()
