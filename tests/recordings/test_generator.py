#!/usr/bin/env python3
"""The generator's promise: each truth time is where the decoded recording's speech begins.

Short recordings (verses 15-16) of a few variants are made into a temporary
folder and decoded again with sox. sox's MP3 reader keeps the encoder's
delay, so every onset comes out late by the same few tens of milliseconds;
the test asks for that one constant offset at every row.
"""
import array
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, '..', '..', 'tools', 'recordings')
sys.path.insert(0, TOOLS)

import cue_score  # noqa: E402
from synth import RATE, THRESHOLD  # noqa: E402

VERSES = '15-16'
VARIANTS = ['medium', 'lead-silence', 'no-formulas', 'no-closing', 'joined', 'mujawwad']


def decode(mp3):
    raw = subprocess.run(['sox', '-R', mp3, '-t', 'raw', '-r', str(RATE), '-e', 'signed', '-b', '16', '-c', '1',
                          '-'], check=True, capture_output=True).stdout
    samples = array.array('h')
    samples.frombytes(raw[:len(raw) // 2 * 2])
    if sys.byteorder != 'little':
        samples.byteswap()
    return samples


def first_loud(samples, start, end):
    for i in range(max(0, start), min(len(samples), end)):
        if abs(samples[i]) > THRESHOLD * 2:
            return i
    return None


class Recordings(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, '-B', os.path.join(TOOLS, 'make_recording.py'), '--out', cls.dir.name,
                        '--verses', VERSES, *VARIANTS], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def path(self, variant, ext):
        return os.path.join(self.dir.name, f'{variant}-v{VERSES}.{ext}')

    def test_speech_begins_at_every_true_onset(self):
        for variant in VARIANTS:
            with self.subTest(variant=variant):
                truth = cue_score.read_truth(self.path(variant, 'truth'))
                samples = decode(self.path(variant, 'mp3'))
                offsets = []
                for row, seconds in truth.items():
                    if row == 54 and variant == 'no-closing':
                        continue  # the end of the speech, not an onset
                    at = round(seconds * RATE)
                    found = first_loud(samples, at - RATE // 10, at + RATE // 10)
                    self.assertIsNotNone(found, f'row {row}: no speech near {seconds} s')
                    offsets.append((found - at) / RATE)
                # A piece's first loud sample may lie a little after its first sample above the threshold.
                self.assertGreaterEqual(min(offsets), 0.0, offsets)
                self.assertLess(max(offsets), 0.08, offsets)
                self.assertLess(max(offsets) - min(offsets), 0.03, offsets)

    def test_rows_of_missing_formulas(self):
        no_formulas = cue_score.read_truth(self.path('no-formulas', 'truth'))
        self.assertEqual(no_formulas[0], no_formulas[1])
        self.assertEqual(no_formulas[1], no_formulas[16])   # the first verse of the range, verse 15
        # Without the closing formula, row 54 is where the last verse's speech ends: silence after it.
        no_closing = cue_score.read_truth(self.path('no-closing', 'truth'))
        samples = decode(self.path('no-closing', 'mp3'))
        end = round(no_closing[54] * RATE)
        self.assertIsNotNone(first_loud(samples, end - RATE // 2, end))
        self.assertIsNone(first_loud(samples, end + RATE // 10, len(samples)))

    def test_units(self):
        with open(self.path('medium', 'units')) as f:
            units = [line.split() for line in f]
        self.assertEqual([u[1] for u in units], ['1', '1', '0', '0', '1'])
        self.assertEqual([int(units[i][0]) for i in (0, 1, 4)], [24, 19, 13])


if __name__ == '__main__':
    unittest.main()
