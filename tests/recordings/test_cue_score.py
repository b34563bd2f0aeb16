#!/usr/bin/env python3
"""The scorer's rules: a wrong verdict here would let a bad cue table pass unnoticed."""
import os
import stat
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'recordings'))

import cue_score  # noqa: E402

INF = float('inf')


def lrc(times):
    lines = ['[length:12:28.00]', '[re:tavrin]']
    lines += [f'[{int(t // 60):02d}:{t % 60:05.2f}]row {i}' for i, t in enumerate(times)]
    return '\n'.join(lines) + '\n'


class LrcAndErrors(unittest.TestCase):
    def test_timed_lines_in_order_tags_skipped(self):
        self.assertEqual(cue_score.parse_lrc(lrc([0.5, 61.25, 2400.0])), [0.5, 61.25, 2400.0])

    def test_rows_before_verse_one_are_not_scored_and_missing_rows_count_as_misses(self):
        truth = {0: 1.0, 1: 5.0, 2: 10.0, 3: 20.0, 54: 40.0}
        cues = cue_score.rows_of([9.0, 9.0, 10.25, 19.0], '1-52')
        self.assertEqual(cue_score.errors(truth, cues), [0.25, 1.0, INF])

    def test_lines_of_a_verse_range_are_its_rows(self):
        ranged = [1.0, 2.0, 13.0, 14.0, 15.0, 54.0]
        self.assertEqual(cue_score.rows_of(ranged, '12-14'), {0: 1.0, 1: 2.0, 13: 13.0, 14: 14.0, 15: 15.0, 54: 54.0})
        whole = [float(r) for r in range(55)]
        self.assertEqual(cue_score.rows_of(whole, '12-14')[54], 54.0)


class Verdicts(unittest.TestCase):
    def test_table(self):
        good = [0.05] * 53
        cases = [
            # negative, exit, errors, good
            (False, 0, good, True),
            (False, 3, good, False),                          # low confidence on a real recitation
            (False, 0, [0.05] * 50 + [0.6] * 3, False),       # 94 % within 0.5 s
            (False, 0, [0.2] * 53, False),                    # median over 0.15 s
            (False, 0, [0.05] * 52 + [2.5], False),           # one row far off
            (False, 0, [0.05] * 52 + [INF], False),           # one row missing
            (False, 0, [], False),                            # no LRC at all
            (True, 3, [], True),
            (True, 0, [], False),
            (True, 1, [], False),                             # a failure is not a low-confidence verdict
        ]
        for negative, code, errs, expected in cases:
            with self.subTest(negative=negative, code=code, errs=errs[-3:]):
                self.assertEqual(cue_score.judge(negative, code, errs)[0], expected)


    def test_floor(self):
        cases = [
            # negative, exit, errors, above a floor of 75 %
            (False, 0, [0.05] * 40 + [3.0] * 13, True),       # 75 % within 0.5 s
            (False, 0, [0.05] * 39 + [3.0] * 14, False),      # 74 %, and the program is sure
            (False, 3, [30.0] * 53, True),                    # unsure: the stretched cues are used
            (False, 1, [0.05] * 53, False),                   # a failure
            (True, 3, [], True),
            (True, 0, [], False),
        ]
        for negative, code, errs, expected in cases:
            with self.subTest(negative=negative, code=code, errs=errs[-3:]):
                self.assertEqual(cue_score.above_floor(negative, code, errs, 0.75), expected)


class AgainstAStubProgram(unittest.TestCase):
    """The whole path: the program run on the file, its LRC and stderr read, the verdict."""

    def test_stub_cues(self):
        with tempfile.TemporaryDirectory() as d:
            truth = {r: 3.0 + 10 * r for r in (0, 1, *range(13, 21), 54)}
            with open(os.path.join(d, 'rec.truth'), 'w') as f:
                f.writelines(f'{r} {t}\n' for r, t in truth.items())
            with open(os.path.join(d, 'rec.info'), 'w') as f:
                f.write('negative: false\nverses: 12-19\n')
            open(os.path.join(d, 'rec.mp3'), 'wb').close()
            out = os.path.join(d, 'out.lrc')
            with open(out, 'w') as f:
                f.write(lrc([t + 0.1 for r, t in truth.items() if r in (0, 1, 54) or 13 <= r <= 20]))
            stub = os.path.join(d, 'stub')
            with open(stub, 'w') as f:
                f.write(f'#!/bin/sh\n[ "$1 $3 $4" = "--cues --verses 12-19" ] || exit 9\n'
                        f'cat "{out}"\necho "confidence 0.82" >&2\n')
            os.chmod(stub, stat.S_IRWXU)
            result = cue_score.score_one(stub, d, 'rec', '--verses {first}-{last}')
        self.assertTrue(result['good'], result)
        self.assertEqual((result['within'], result['median'], result['confidence']), ('100%', '0.100', '0.82'))


if __name__ == '__main__':
    unittest.main()
