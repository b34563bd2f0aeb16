"""The table of recordings: how each one is recited and how it is recorded.

Figures follow real recitations of the sura: 12 minutes (fast murattal) to
about 40 (mujawwad); speech alone 0.20-0.61 s per letter; 13-29 % variation
of seconds per letter from verse to verse; pauses between verses of about
0.5-3 s, sometimes none; mujawwad reciters pause inside nearly every verse,
at word boundaries, now and then for tens of seconds.

Variants that differ only in how they are recorded (noise, reverberation,
encoding) share the seed and timing fields of the one they are made from,
and so the very same speech and the same truth.
"""

BASE = {
    'seed': 1,
    'source': 'speech',        # or 'music'
    'negative': False,         # the analysis must call it low-confidence
    'seconds_per_letter': 0.34,
    'spread': 0.20,            # verse-to-verse spread of seconds per letter (log sd)
    'drift': 0.08,             # slow tempo change over the recording (log amplitude)
    'espeak_speed': 80,
    'pitch': 40,
    'istiadha': True,
    'basmala': True,
    'closing': True,
    'lead_seconds': 1.5,       # silence before the first speech
    'tail_seconds': 2.0,
    'gap': (1.2, 0.5, 3.0),    # pause between units: median, low, high (s)
    'joined': 0.0,             # share of verse boundaries with no pause at all
    'phrases': None,           # (fewest, most) words a phrase inside a verse
    'phrase_gap': (1.0, 0.4, 3.0),
    'long_pauses': 0,          # pauses of 10-30 s, inside or between verses
    'shuffled': False,
    'no_pauses': False,
    'noise_db': None,          # pink noise this many dB below the speech
    'reverb': False,
    'channels': 2,
    'rate': 44100,
    'lame': ['-b', '128'],
    'truncate': False,         # the file cut at half its bytes
    'length': None,            # padded or cut to exactly this many seconds
}

MEDIUM = {}
FAST = {'seed': 2, 'seconds_per_letter': 0.20, 'spread': 0.14, 'pitch': 55, 'istiadha': False,
        'closing': False, 'lead_seconds': 0.6, 'gap': (0.9, 0.4, 2.0), 'joined': 0.08}
MUJAWWAD = {'seed': 3, 'seconds_per_letter': 0.53, 'spread': 0.27, 'pitch': 30, 'lead_seconds': 4.0,
            'gap': (2.5, 1.0, 6.0), 'phrases': (2, 6), 'phrase_gap': (1.4, 0.5, 4.0), 'long_pauses': 4}

# name: (what it is, the variant it is made from, its own fields)
TABLE = {
    'medium': ('murattal at a middle tempo, every formula', None, MEDIUM),
    'fast': ('fast murattal, basmala only, no closing formula', None, FAST),
    'mujawwad': ('slow mujawwad: pauses inside verses, a few of 10-30 s', None, MUJAWWAD),
    'slow-murattal': ('slow murattal, some pauses inside long verses', None,
                      {'seed': 4, 'seconds_per_letter': 0.45, 'spread': 0.18, 'pitch': 48,
                       'phrases': (5, 12), 'phrase_gap': (0.7, 0.3, 1.5)}),
    'mujawwad-slowest': ('the slowest mujawwad (0.59 s a letter), no isti\'adha, 10 s of silence first', None,
                         {'seed': 5, 'seconds_per_letter': 0.575, 'spread': 0.22, 'pitch': 35, 'istiadha': False,
                          'lead_seconds': 10.0, 'gap': (1.5, 0.6, 4.0), 'phrases': (2, 5),
                          'phrase_gap': (0.9, 0.4, 2.5), 'long_pauses': 3}),
    'noise': ('medium with pink noise 22 dB below the speech', 'medium', {'noise_db': 22}),
    'reverb': ('medium in a reverberant room', 'medium', {'reverb': True}),
    'mono32': ('medium at 32 kbit/s mono, 22.05 kHz', 'medium',
               {'channels': 1, 'rate': 22050, 'lame': ['-b', '32']}),
    'vbr': ('medium encoded with a variable bit rate', 'medium', {'lame': ['-V', '5']}),
    'lead-silence': ('medium after 40 s of silence', 'medium', {'lead_seconds': 40.0}),
    'no-istiadha': ('medium without the isti\'adha', 'medium', {'istiadha': False}),
    'no-basmala': ('medium without the basmala', 'medium', {'basmala': False}),
    'no-formulas': ('medium without isti\'adha and basmala', 'medium', {'istiadha': False, 'basmala': False}),
    'no-closing': ('medium without the closing formula', 'medium', {'closing': False}),
    'joined': ('medium with a third of the verses joined without a pause', 'medium', {'joined': 0.33}),
    'neg-no-pauses': ('every piece butted to the next, no pause anywhere', 'medium',
                      {'negative': True, 'no_pauses': True}),
    'neg-shuffled': ('the verses in a shuffled order', 'medium', {'negative': True, 'shuffled': True}),
    'neg-music': ('notes and rests, no speech', None,
                  {'seed': 9, 'source': 'music', 'negative': True, 'length': 720.0}),
    'neg-truncated': ('medium cut at half its bytes', 'medium', {'negative': True, 'truncate': True}),
}

# For the speed benchmark only (not in the accuracy table): the length of a
# fast recitation and of a long mujawwad one, exactly.
BENCH = {
    'bench-748s': ('fast murattal, 748 s, 128 kbit/s stereo', 'fast', {'length': 748.0}),
    'bench-40min': ('mujawwad, 40 minutes, 128 kbit/s stereo', 'mujawwad', {'length': 2400.0}),
}

FIRST_OUT = ['medium', 'mujawwad', 'fast']


def resolve(name):
    """The full field set of a variant."""
    if name not in TABLE and name not in BENCH:
        raise KeyError(f'unknown variant {name!r}; known: {", ".join(list(TABLE) + list(BENCH))}')
    _, parent, own = TABLE.get(name) or BENCH[name]
    fields = dict(resolve(parent)) if parent else dict(BASE)
    fields.update(own)
    return fields


def describe(name):
    return (TABLE.get(name) or BENCH[name])[0]
