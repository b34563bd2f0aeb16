'use strict';
// Rules that turn the Uthmani (Madinah mushaf) encoding of the quran-json text
// into fully vowelled simple (imlaei) spelling, word by word.
//
// Every change the converter makes is one of the rules below; README.md lists
// the same rules in prose. Anything the rules do not cover stops the
// conversion with an error instead of being guessed.

const FATHA = '\u064E';
const DAMMA = '\u064F';
const KASRA = '\u0650';
const FATHATAN = '\u064B';
const DAMMATAN = '\u064C';
const KASRATAN = '\u064D';
const SHADDA = '\u0651';
const SUKUN = '\u0652';
const DAGGER_ALEF = '\u0670';
const MADDAH = '\u0653';
const HAMZA_ABOVE = '\u0654';
const HAMZA_BELOW = '\u0655';
const TATWEEL = '\u0640';
const ALEF = '\u0627';
const ALEF_MADDA = '\u0622';
const ALEF_HAMZA = '\u0623';
const HAMZA = '\u0621';
const WAW = '\u0648';
const YEH = '\u064A';
const ALEF_MAKSURA = '\u0649';
const LAM = '\u0644';
const SHORT_VOWELS = [FATHA, DAMMA, KASRA];
const TANWEEN_OF = { [FATHA]: FATHATAN, [DAMMA]: DAMMATAN, [KASRA]: KASRATAN };

// The rule table. `id` is quoted in errors and in README.md.
const RULES = [
  { id: 'W', what: 'whole-word spellings (WORD_SPELLINGS below)', to: 'the listed spelling' },
  { id: 'P', what: 'pause and ornament signs U+06D6..U+06DC, U+06DD, U+06DE, U+06E9', to: 'dropped' },
  { id: 'Z', what: 'silent-letter signs: U+0652 round zero (this source writes the ordinary sukun as U+06E1), U+06DF, U+06E0', to: 'sign dropped, letter kept' },
  { id: 'C', what: 'small waw U+06E5 and small yeh U+06E6 (lengthened pronoun)', to: 'dropped' },
  { id: 'A', what: 'alef wasla U+0671', to: 'alef U+0627' },
  { id: 'K', what: 'Uthmani sukun U+06E1', to: 'sukun U+0652' },
  { id: 'T', what: 'open tanween U+0657 / U+065E / U+0656', to: 'fathatan U+064B / dammatan U+064C / kasratan U+064D' },
  { id: 'M', what: 'small high meem U+06E2, small low meem U+06ED (iqlab)', to: 'after a short vowel: that vowel becomes its tanween; on a bare letter: sukun' },
  { id: 'H1', what: 'hamza (U+0621, or U+0654 on a tatweel) + fatha + alef (+ maddah)', to: 'alef madda U+0622 with the fatha' },
  { id: 'H2', what: 'alef with hamza above U+0623 + maddah', to: 'alef madda U+0622 with a fatha' },
  { id: 'H3', what: 'tatweel + hamza above U+0654 + kasra', to: 'yeh with hamza U+0626 + kasra' },
  { id: 'H4', what: 'combining hamza U+0654 / U+0655 on alef, waw, yeh or alef maksura', to: 'the precomposed letter U+0623, U+0625, U+0624, U+0626' },
  { id: 'D1', what: 'dagger alef on alef maksura at the end of the word', to: 'dropped' },
  { id: 'D2', what: 'alef maksura + dagger alef inside the word', to: 'alef' },
  { id: 'D3', what: 'waw without a vowel + dagger alef', to: 'alef' },
  { id: 'D4', what: 'dagger alef after a letter with fatha (directly or on a tatweel)', to: 'full alef, except in the words of NO_ALEF_WORDS, where it is dropped' },
  { id: 'D5', what: 'maddah U+0653 left after H1/H2', to: 'dropped' },
  { id: 'D6', what: 'tatweel U+0640 left after H1/H3/D4', to: 'dropped' },
  { id: 'S1', what: 'shadda on the first letter of a word (assimilation across the word gap)', to: 'shadda dropped' },
  { id: 'S2', what: 'a consonant with no mark (other than the sun-letter lam of the article) before another letter or at the end of the word', to: 'sukun added; a shadda on the next letter of the same word (assimilation) is dropped' },
  { id: 'O', what: 'marks of one letter', to: 'shadda first, then the others in their source order' },
];

// Words whose simple spelling differs from the Uthmani one in more than the
// mechanical rules can express. Keys are the source words without pause signs.
const WORD_SPELLINGS = new Map([
  // The detached letters opening the chapter stand without marks.
  ['\u0627\u0644\u0653\u0631', '\u0627\u0644\u0631'], // الٓر -> الر
  // Hamza written on waw with a following silent alef; simple spelling seats it on alef.
  ['\u0646\u064E\u0628\u064E\u0624\u064F\u0627\u0652', '\u0646\u064E\u0628\u064E\u0623\u064F'], // نَبَؤُاْ -> نَبَأُ
  // Same spelling of the hamza after a long alef: simple spelling writes it on the line.
  ['\u0671\u0644\u0636\u0651\u064F\u0639\u064E\u0641\u064E\u0640\u0670\u0653\u0624\u064F\u0627\u0652',
    '\u0627\u0644\u0636\u0651\u064F\u0639\u064E\u0641\u064E\u0627\u0621\u064F'], // ٱلضُّعَفَـٰٓؤُاْ -> الضُّعَفَاءُ
  // "Possessors of": the final alef is not the plural alef and is not written.
  ['\u0623\u064F\u0648\u0652\u0644\u064F\u0648\u0627\u0652', '\u0623\u064F\u0648\u0644\u064F\u0648'], // أُوْلُواْ -> أُولُو
  // "The night" is written with both lams of the article and the noun.
  ['\u0671\u0644\u0651\u064E\u064A\u06E1\u0644\u064E', '\u0627\u0644\u0644\u0651\u064E\u064A\u0652\u0644\u064E'], // ٱلَّيۡلَ -> اللَّيْلَ
]);

// Words whose simple spelling has no alef where the Uthmani one has a dagger alef.
const NO_ALEF_WORDS = new Set([
  '\u0630\u064E\u0670\u0644\u0650\u0643\u064E', // ذَٰلِكَ
  '\u0630\u064E\u0670\u0644\u0650\u0643\u064F\u0645', // ذَٰلِكُم
  '\u0647\u064E\u0670\u0630\u064E\u0627', // هَٰذَا
  '\u0648\u064E\u0644\u064E\u0670\u0643\u0650\u0646\u0651\u064E', // وَلَٰكِنَّ
  '\u0625\u0650\u0644\u064E\u0670\u0647\u065E', // إِلَٰهٞ
  '\u0623\u064F\u0648\u0652\u0644\u064E\u0640\u0670\u0653\u0626\u0650\u0643\u064E', // أُوْلَـٰٓئِكَ
]);

const PAUSE_SIGNS = /[\u06D6-\u06DC\u06DD\u06DE\u06E9]/gu;
const SILENT_SIGNS = new Set(['\u0652', '\u06DF', '\u06E0']);
const SILAH_LETTERS = new Set(['\u06E5', '\u06E6']);
const CHAR_MAP = new Map([
  ['\u0671', ALEF],
  ['\u06E1', SUKUN],
  ['\u0657', FATHATAN],
  ['\u065E', DAMMATAN],
  ['\u0656', KASRATAN],
]);
const HAMZA_SEATS = new Map([
  [ALEF + HAMZA_ABOVE, ALEF_HAMZA],
  [ALEF + HAMZA_BELOW, '\u0625'],
  [WAW + HAMZA_ABOVE, '\u0624'],
  [YEH + HAMZA_ABOVE, '\u0626'],
  [ALEF_MAKSURA + HAMZA_ABOVE, '\u0626'],
]);
// Letters that are never given a sukun by S2: alef, alef madda and the letters of long vowels.
const LONG_VOWEL_LETTERS = new Set([ALEF, ALEF_MADDA, WAW, YEH, ALEF_MAKSURA]);

function isMark(c) {
  const cp = c.codePointAt(0);
  return (cp >= 0x064B && cp <= 0x065F) || cp === 0x0670 || (cp >= 0x06D6 && cp <= 0x06ED && cp !== 0x06DE && cp !== 0x06E9);
}

module.exports = {
  FATHA, DAMMA, KASRA, FATHATAN, DAMMATAN, KASRATAN, SHADDA, SUKUN, DAGGER_ALEF, MADDAH,
  HAMZA_ABOVE, HAMZA_BELOW, TATWEEL, ALEF, ALEF_MADDA, ALEF_HAMZA, HAMZA, WAW, YEH, ALEF_MAKSURA, LAM,
  SHORT_VOWELS, TANWEEN_OF, RULES, WORD_SPELLINGS, NO_ALEF_WORDS, PAUSE_SIGNS, SILENT_SIGNS,
  SILAH_LETTERS, CHAR_MAP, HAMZA_SEATS, LONG_VOWEL_LETTERS, isMark,
};
