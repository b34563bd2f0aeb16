"""Running the picture and font generators again gives the same bytes as
the build did: nothing in them depends on time, randomness or order.

usage: repeatable_test.py TOOLS_DIR GENERATED_DIR [Amiri-Bold.ttf]
"""

import glob
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = GENERATED = AMIRI = None


def run(script, *args):
    subprocess.run([sys.executable, '-B', os.path.join(TOOLS, script), *args], check=True)


def same(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return fa.read() == fb.read()


class RepeatableTest(unittest.TestCase):
    def test_pictures_come_out_byte_for_byte_the_same(self):
        with tempfile.TemporaryDirectory() as out:
            run('make_frame.py', out)
            run('make_background.py', os.path.join(out, 'background.bmp'))
            run('make_icon.py', os.path.join(out, 'tavrin.ico'))
            run('make_cursor.py', os.path.join(out, 'link.cur'))
            made = sorted(glob.glob(os.path.join(out, '*')))
            self.assertEqual(len(made), 9)
            for path in made:
                built = os.path.join(GENERATED, os.path.basename(path))
                self.assertTrue(same(path, built), os.path.basename(path))

    def test_font_comes_out_byte_for_byte_the_same(self):
        if not AMIRI or not os.path.exists(AMIRI):
            self.skipTest('Amiri Bold not installed')
        with tempfile.TemporaryDirectory() as out:
            run('make_font.py', AMIRI, os.path.join(out, 'Scr11.inf'))
            self.assertTrue(same(os.path.join(out, 'Scr11.inf'), os.path.join(GENERATED, 'Scr11.inf')))


if __name__ == '__main__':
    TOOLS, GENERATED = sys.argv[1], sys.argv[2]
    AMIRI = sys.argv[3] if len(sys.argv) > 3 else None
    del sys.argv[1:]
    unittest.main()
