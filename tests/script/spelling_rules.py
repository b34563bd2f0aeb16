"""The written conversion rules (tools/quran/README.md, RULES), applied to one source word.

Kept apart from the converter on purpose: the two must agree word for word,
so a slip in either one shows up as a difference.
"""
import re

FATHA, SHADDA, SUKUN = '\u064E', '\u0651', '\u0652'


def shadda_first(w):
    """Rule O. Also applied to the word lists below, whose source keys put shadda first."""
    return re.sub('([\u064B-\u0650\u0652]+)\u0651', '\u0651\\1', w)


# W: whole-word spellings, keyed by the source word without pause signs.
WORD_SPELLINGS = {
    'الٓر': 'الر',
    'نَبَؤُاْ': 'نَبَأُ',
    'ٱلضُّعَفَـٰٓؤُاْ': 'الضُّعَفَاءُ',
    'أُوْلُواْ': 'أُولُو',
    'ٱلَّيۡلَ': 'اللَّيْلَ',
}
WORD_SPELLINGS = {shadda_first(k): v for k, v in WORD_SPELLINGS.items()}

# D4 exceptions: the dagger alef is dropped, not written out.
NO_ALEF_WORDS = {shadda_first(w) for w in ('ذَٰلِكَ', 'ذَٰلِكُم', 'هَٰذَا', 'وَلَٰكِنَّ', 'إِلَٰهٞ', 'أُوْلَـٰٓئِكَ')}

SUBSTITUTIONS = [
    # Z, C: silent-letter signs and the small waw / yeh.
    ('[\u0652\u06DF\u06E0\u06E5\u06E6]', ''),
    # A, K, T: alef wasla, Uthmani sukun, open tanween.
    ('\u0671', '\u0627'), ('\u06E1', SUKUN),
    ('\u0657', '\u064B'), ('\u065E', '\u064C'), ('\u0656', '\u064D'),
    # M: iqlab meem.
    ('\u064E[\u06E2\u06ED]', '\u064B'), ('\u064F[\u06E2\u06ED]', '\u064C'), ('\u0650[\u06E2\u06ED]', '\u064D'),
    ('[\u06E2\u06ED]', SUKUN),
    # H1..H4: hamza seats.
    ('(?:\u0621|\u0640\u0654)\u064E\u0627\u0653?(?![\u064B-\u0652\u0670])', '\u0622\u064E'),
    ('\u0623\u064E?\u0653', '\u0622\u064E'),
    ('\u0640\u0654\u0650', '\u0626\u0650'),
    ('\u0627\u0654', '\u0623'), ('\u0627\u0655', '\u0625'), ('\u0648\u0654', '\u0624'),
    ('[\u064A\u0649]\u0654', '\u0626'),
]

DAGGER_RULES = [
    ('\u0649\u0670(?=\u0653?$)', '\u0649'),            # D1
    ('\u0649\u0670', '\u0627'),                        # D2
    ('\u0648\u0670', '\u0627'),                        # D3
    ('\u064E\u0640\u0670', '\u064E\u0627'),            # D4 on a tatweel
    ('\u064E\u0670', '\u064E\u0627'),                  # D4
]

LONG_VOWEL_LETTERS = set('\u0627\u0622\u0648\u064A\u0649')


def is_letter(c):
    return '\u0621' <= c <= '\u064A' and c != '\u0640'


def is_mark(c):
    return '\u064B' <= c <= '\u0652'


def add_sukuns(w):
    """S1 and S2."""
    if len(w) > 1 and w[1] == SHADDA:
        w = w[0] + w[2:]
    out = []
    i = 0
    while i < len(w):
        c = w[i]
        out.append(c)
        bare = is_letter(c) and (i + 1 == len(w) or not is_mark(w[i + 1]))
        if bare and c not in LONG_VOWEL_LETTERS:
            sun_lam = c == '\u0644' and i + 2 < len(w) and w[i + 2] == SHADDA
            if not sun_lam:
                out.append(SUKUN)
                if i + 2 < len(w) and w[i + 2] == SHADDA:
                    out.append(w[i + 1])
                    i += 3
                    continue
        i += 1
    return ''.join(out)


def spell(source_word):
    """The simple spelling of one Uthmani word."""
    word = re.sub('[\u06D6-\u06DE\u06E9]', '', source_word)  # P
    if word in WORD_SPELLINGS:
        w = WORD_SPELLINGS[word]
    else:
        w = word
        for pattern, repl in SUBSTITUTIONS:
            w = re.sub(pattern, repl, w)
        if word in NO_ALEF_WORDS:
            w = w.replace('\u0670', '')
        for pattern, repl in DAGGER_RULES:
            w = re.sub(pattern, repl, w)
        w = w.replace('\u0653', '').replace('\u0640', '')  # D5, D6
        w = add_sukuns(w)
    return shadda_first(w)  # O
