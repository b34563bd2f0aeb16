"""The recitation font file as the system's font machinery sees it.

usage: font_file_test.py Scr11.inf
"""

import subprocess
import sys
import unittest

from fontTools.ttLib import TTFont

FONT = None


class FontFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.font = TTFont(FONT)
        cls.names = {r.nameID: r.toUnicode() for r in cls.font['name'].names
                     if (r.platformID, r.platEncID, r.langID) == (3, 1, 0x409)}

    def test_fontconfig_knows_it_as_surat_tavrin_bold(self):
        out = subprocess.run(['fc-scan', '--format', '%{family}|%{style}|%{weight}\n', FONT],
                             check=True, capture_output=True, text=True).stdout
        self.assertEqual(out.strip(), 'Surat_Tavrin|Bold|200')

    def test_every_name_of_the_face_is_the_new_one(self):
        expected = {1: 'Surat_Tavrin', 2: 'Bold', 4: 'Surat_Tavrin Bold',
                    6: 'Surat_Tavrin-Bold', 16: 'Surat_Tavrin', 17: 'Bold'}
        for name_id, text in expected.items():
            self.assertEqual(self.names.get(name_id), text, 'name %d' % name_id)
        for r in self.font['name'].names:
            if r.nameID in (1, 3, 4, 6, 16, 18, 21):
                self.assertNotIn('Amiri', r.toUnicode(), 'name %d' % r.nameID)

    def test_keeps_the_copyright_and_licence_and_says_it_is_modified(self):
        self.assertIn('Amiri Project Authors', self.names[0])
        self.assertIn('SIL Open Font License', self.names[13])
        self.assertIn('scripts.sil.org/OFL', self.names[14])
        self.assertIn('Modified version of Amiri Bold', self.names[10])

    def test_is_a_real_bold(self):
        os2 = self.font['OS/2']
        self.assertEqual(os2.usWeightClass, 700)
        self.assertTrue(os2.fsSelection & (1 << 5), 'BOLD bit')
        self.assertFalse(os2.fsSelection & ((1 << 6) | 1), 'REGULAR or ITALIC bit')
        self.assertEqual(self.font['head'].macStyle & 3, 1)

    def test_line_metrics_agree_everywhere(self):
        hhea, os2 = self.font['hhea'], self.font['OS/2']
        self.assertTrue(os2.fsSelection & (1 << 7), 'USE_TYPO_METRICS')
        self.assertEqual((hhea.ascent, hhea.descent, hhea.lineGap),
                         (os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap))
        self.assertEqual((os2.usWinAscent, -os2.usWinDescent), (hhea.ascent, hhea.descent))
        self.assertGreater(hhea.ascent, 1000)

    def test_maps_every_arabic_character_of_the_verses(self):
        cmap = self.font.getBestCmap()
        wanted = [c for c in range(0x0621, 0x0653) if not 0x063B <= c <= 0x063F]
        wanted += [ord(c) for c in ' 0123456789[]\u0640']
        missing = [hex(c) for c in wanted if c not in cmap]
        self.assertEqual(missing, [])


if __name__ == '__main__':
    FONT = sys.argv.pop(1)
    unittest.main()
