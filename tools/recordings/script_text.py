"""The units a recitation of the sura is made of, read from the program's own script.

The verse texts come from saver/recitation/script_rows.cpp, where each row is
stored in windows-1256 as C escapes. A recording is a sequence of units: the
isti'adha (not in the script: reciters say it before the basmala, or not),
the basmala (rows 0 and 1), verses 1..52 (rows 2..53) and the closing formula
(row 54). Only the formulas may be missing from a recording.
"""
import os
import re
from dataclasses import dataclass

ROW_LINE = re.compile(r'^\s*\{"([^"]*)", "((?:\\x[0-9a-f]{2})*)"\},\s*//')
VERSE_NUMBER = re.compile(r'\[\d+\]')

ISTIADHA = 'أَعُوذُ بِاللَّهِ مِنَ الشَّيْطَانِ الرَّجِيمِ'
VERSE_COUNT = 52
ROW_COUNT = 55
CLOSING_ROW = 54


@dataclass(frozen=True)
class Unit:
    kind: str      # 'istiadha', 'basmala', 'verse' or 'closing'
    number: int    # the verse number, 0 for a formula
    text: str      # vowelled, as recited (no verse number)

    @property
    def optional(self):
        return self.kind != 'verse'

    @property
    def letters(self):
        return letter_count(self.text)

    @property
    def vowels(self):
        return vowel_count(self.text)

    @property
    def vowel_marks(self):
        return vowel_marks(self.text)

    @property
    def words(self):
        return self.text.split()


def letter_count(text):
    """Arabic letters U+0621..U+064A, the tatweel (not a letter) left out."""
    return sum(1 for c in text if '\u0621' <= c <= '\u064a' and c != '\u0640')


def vowel_count(text):
    """Short-vowel marks, the tanween forms among them (U+064B..U+0650): a syllable each."""
    return sum(1 for c in text if '\u064b' <= c <= '\u0650')


def vowel_marks(text):
    """The short-vowel marks in order: a (fatha, fathatan), u (damma, dammatan), i (kasra, kasratan)."""
    return ''.join('auiaui'[ord(c) - 0x064b] for c in text if '\u064b' <= c <= '\u0650')


def read_rows(root):
    """The 55 row texts of the script, decoded from windows-1256."""
    path = os.path.join(root, 'saver', 'recitation', 'script_rows.cpp')
    rows = []
    with open(path, encoding='ascii') as f:
        for line in f:
            m = ROW_LINE.match(line)
            if m:
                raw = bytes.fromhex(m.group(2).replace('\\x', ''))
                rows.append(raw.decode('cp1256'))
    if len(rows) != ROW_COUNT:
        raise ValueError(f'{path}: {len(rows)} rows, expected {ROW_COUNT}')
    return rows


def spoken(row_text):
    """A row as it is spoken: no verse number, single spaces."""
    return ' '.join(VERSE_NUMBER.sub(' ', row_text).split())


def script_units(root, first_verse=1, last_verse=VERSE_COUNT):
    """The units of a recitation of verses first..last, every formula included."""
    if not 1 <= first_verse <= last_verse <= VERSE_COUNT:
        raise ValueError(f'verse range {first_verse}-{last_verse} is not within 1-{VERSE_COUNT}')
    rows = read_rows(root)
    units = [Unit('istiadha', 0, ISTIADHA), Unit('basmala', 0, spoken(rows[0]))]
    units += [Unit('verse', v, spoken(rows[v + 1])) for v in range(first_verse, last_verse + 1)]
    units.append(Unit('closing', 0, spoken(rows[CLOSING_ROW])))
    return units


def row_of(unit):
    """The script row whose cue is the start of this unit (the isti'adha has none of its own)."""
    return {'basmala': 1, 'closing': CLOSING_ROW}.get(unit.kind, unit.number + 1)
