'use strict';
// The committed copy of the source text of chapter 14, so that the script can
// be rebuilt and checked without the npm package.
// Format: lines starting with "#" are comments; every other line is
// "<verse number><TAB><verse text>", in verse order.
const fs = require('fs');
const path = require('path');

const FILE = path.join(__dirname, 'data', 'chapter-14-uthmani.txt');

function write(verses, version) {
  const header = [
    `# Chapter 14 (52 verses), Uthmani script, as found in dist/chapters/14.json of the npm package quran-json ${version}.`,
    '# quran-json by Risan Bagja Pradana; its README names The Noble Qur\'an Encyclopedia as the source of the text.',
    '# Licence: Creative Commons Attribution-ShareAlike 4.0 International (the LICENSE.txt of the package;',
    '# its package.json says CC-BY-4.0). Full text and attribution: assets/licenses/quran-json.txt.',
    '# Copied unchanged (UTF-8); written by tools/quran/convert.js.',
  ];
  const body = verses.map((v, i) => `${i + 1}\t${v}`);
  fs.mkdirSync(path.dirname(FILE), { recursive: true });
  fs.writeFileSync(FILE, [...header, ...body, ''].join('\n'));
}

function read() {
  const verses = [];
  for (const line of fs.readFileSync(FILE, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [number, text] = line.split('\t');
    if (Number(number) !== verses.length + 1 || !text) throw new Error(`bad extract line: ${line}`);
    verses.push(text);
  }
  return verses;
}

module.exports = { FILE, read, write };
