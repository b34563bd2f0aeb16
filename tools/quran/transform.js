'use strict';
// Applies the rules of rules.js to one word at a time.
const R = require('./rules');

// A word is handled as a list of letters, each with the marks written on it.
function toLetters(word) {
  const letters = [];
  for (const c of word) {
    if (R.isMark(c)) {
      if (letters.length === 0) throw new Error(`mark U+${hex(c)} before any letter in ${word}`);
      letters[letters.length - 1].marks.push(c);
    } else {
      letters.push({ base: c, marks: [] });
    }
  }
  return letters;
}

function fromLetters(letters) {
  return letters.map((l) => l.base + l.marks.join('')).join('');
}

function hex(c) {
  return c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
}

const has = (l, m) => l.marks.includes(m);
const without = (l, m) => { l.marks = l.marks.filter((x) => x !== m); };
const vowelOf = (l) => l.marks.find((m) => R.SHORT_VOWELS.includes(m));

// Rules Z, C, A, K, T, M: one letter at a time.
function mapCharacters(letters) {
  for (const l of letters) {
    if (R.CHAR_MAP.has(l.base)) l.base = R.CHAR_MAP.get(l.base);
    const marks = [];
    for (const m of l.marks) {
      if (R.SILENT_SIGNS.has(m) || R.SILAH_LETTERS.has(m)) continue;
      if (m === '\u06E2' || m === '\u06ED') {
        const v = marks.find((x) => R.SHORT_VOWELS.includes(x));
        if (v) marks[marks.indexOf(v)] = R.TANWEEN_OF[v];
        else marks.push(R.SUKUN);
        continue;
      }
      marks.push(R.CHAR_MAP.get(m) || m);
    }
    l.marks = marks;
  }
}

// Rules H1..H4: hamza seats and alef madda.
function seatHamzas(letters) {
  for (let i = 0; i < letters.length; i++) {
    const l = letters[i];
    const next = letters[i + 1];
    const tatweelHamza = l.base === R.TATWEEL && has(l, R.HAMZA_ABOVE);
    if ((l.base === R.HAMZA || tatweelHamza) && next && next.base === R.ALEF &&
        l.marks.filter((m) => m !== R.HAMZA_ABOVE).join('') === R.FATHA &&
        next.marks.every((m) => m === R.MADDAH)) {
      letters.splice(i, 2, { base: R.ALEF_MADDA, marks: [R.FATHA] }); // H1
    } else if (l.base === R.ALEF_HAMZA && has(l, R.MADDAH)) {
      l.base = R.ALEF_MADDA; // H2
      without(l, R.MADDAH);
      if (!vowelOf(l)) l.marks.push(R.FATHA);
    } else if (tatweelHamza && vowelOf(l) === R.KASRA) {
      l.base = '\u0626'; // H3
      without(l, R.HAMZA_ABOVE);
    } else {
      for (const h of [R.HAMZA_ABOVE, R.HAMZA_BELOW]) {
        if (!has(l, h)) continue;
        const seated = R.HAMZA_SEATS.get(l.base + h); // H4
        if (!seated) throw new Error(`no rule for hamza U+${hex(h)} on U+${hex(l.base)}`);
        l.base = seated;
        without(l, h);
      }
    }
  }
}

// Rules D1..D6: dagger alef, maddah and tatweel.
function spellAlefs(letters, noAlefWord) {
  for (let i = 0; i < letters.length; i++) {
    const l = letters[i];
    if (!has(l, R.DAGGER_ALEF)) continue;
    without(l, R.DAGGER_ALEF);
    const prev = letters[i - 1];
    const isLast = i === letters.length - 1;
    if (noAlefWord) continue; // D4 exception
    if (l.base === R.ALEF_MAKSURA) {
      if (!isLast) l.base = R.ALEF; // D2; at the end D1 just drops it
    } else if (l.base === R.WAW && !vowelOf(l)) {
      l.base = R.ALEF; // D3
    } else if (l.base === R.TATWEEL && prev && vowelOf(prev) === R.FATHA) {
      l.base = R.ALEF; // D4 on a tatweel
    } else if (vowelOf(l) === R.FATHA) {
      letters.splice(i + 1, 0, { base: R.ALEF, marks: [] }); // D4
    } else {
      throw new Error(`no rule for the dagger alef on U+${hex(l.base)}`);
    }
  }
  for (const l of letters) without(l, R.MADDAH); // D5
  for (let i = letters.length - 1; i >= 0; i--) {
    if (letters[i].base !== R.TATWEEL) continue;
    if (letters[i].marks.length) throw new Error('tatweel still carries marks');
    letters.splice(i, 1); // D6
  }
}

// The lam of the article before a sun letter stays bare: the shadda on the
// next letter stands for it.
function isSunLetterLam(letters, i) {
  const next = letters[i + 1];
  return letters[i].base === R.LAM && next !== undefined && has(next, R.SHADDA);
}

// Rules S1 and S2.
function markSukuns(letters) {
  if (letters.length > 0) without(letters[0], R.SHADDA); // S1
  for (let i = 0; i < letters.length; i++) {
    const l = letters[i];
    if (l.marks.length || R.LONG_VOWEL_LETTERS.has(l.base)) continue;
    if (isSunLetterLam(letters, i)) continue;
    l.marks.push(R.SUKUN); // S2
    const next = letters[i + 1];
    if (next) without(next, R.SHADDA);
  }
}

// Rule O: shadda before the other marks of its letter.
function orderMarks(letters) {
  for (const l of letters) {
    if (has(l, R.SHADDA)) l.marks = [R.SHADDA, ...l.marks.filter((m) => m !== R.SHADDA)];
  }
}

const ALLOWED = /^[\u0621-\u064A\u064B-\u0652]+$/u;

// Converts one source word; `used` collects the word-list keys that applied.
function convertWord(sourceWord, used = new Set()) {
  const word = sourceWord.replace(R.PAUSE_SIGNS, ''); // P
  let out;
  if (R.WORD_SPELLINGS.has(word)) {
    used.add(word);
    out = R.WORD_SPELLINGS.get(word); // W
  } else {
    const noAlef = R.NO_ALEF_WORDS.has(word);
    if (noAlef) used.add(word);
    const letters = toLetters(word);
    mapCharacters(letters);
    seatHamzas(letters);
    spellAlefs(letters, noAlef);
    markSukuns(letters);
    out = fromLetters(letters);
  }
  const letters = toLetters(out);
  orderMarks(letters);
  out = fromLetters(letters);
  if (!ALLOWED.test(out)) {
    const bad = [...out].filter((c) => !ALLOWED.test(c)).map(hex);
    throw new Error(`${sourceWord}: characters outside the allowed set: ${bad.join(' ')}`);
  }
  return out;
}

function convertVerse(text, used) {
  return text.split(' ').map((w) => convertWord(w, used)).join(' ');
}

module.exports = { convertWord, convertVerse };
