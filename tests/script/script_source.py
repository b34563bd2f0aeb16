"""Reading the stored recitation script and the committed source text."""
import json
import os
import re

ROW_LINE = re.compile(r'^\s*\{"([^"]*)", "((?:\\x[0-9a-f]{2})*)"\},\s*//')


def read_rows(root):
    """The (cue, text) pairs of saver/recitation/script_rows.cpp, text decoded from windows-1256."""
    path = os.path.join(root, 'saver', 'recitation', 'script_rows.cpp')
    rows = []
    with open(path, encoding='ascii') as f:
        for line in f:
            m = ROW_LINE.match(line)
            if m:
                raw = bytes.fromhex(m.group(2).replace('\\x', ''))
                rows.append((m.group(1), raw.decode('cp1256')))
    return rows


def read_extract(root):
    """Verse texts of the committed copy of the source, verse 1 first."""
    path = os.path.join(root, 'tools', 'quran', 'data', 'chapter-14-uthmani.txt')
    verses = []
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            if not line or line.startswith('#'):
                continue
            number, text = line.split('\t')
            if int(number) != len(verses) + 1:
                raise ValueError('verses out of order in ' + path)
            verses.append(text)
    return verses


def read_package(root):
    """Verse texts from the installed quran-json package, or None when it is not installed."""
    path = os.path.join(root, 'tools', 'quran', 'node_modules', 'quran-json', 'dist', 'chapters', '14.json')
    if not os.path.exists(path):
        return None
    with open(path, encoding='utf-8') as f:
        return [v['text'] for v in json.load(f)['verses']]
