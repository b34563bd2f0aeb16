// The stored recitation script: shape of the rows, their characters and the cues.
#include "script_rows.h"

#include "tavrin/forms/codepage.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <regex>
#include <string>

namespace {

using tavrin::saver::kRecitationRowCount;
using tavrin::saver::kRecitationScript;

constexpr char32_t kShadda = 0x0651;
constexpr char32_t kLam = 0x0644;

// The row as code points: each windows-1256 byte is one character.
std::u32string row_chars(int row) {
    // Decodes each windows-1256 byte separately and rebuilds its code point from the 1-3 UTF-8
    // bytes, so index i in the result is byte i of the row. For example, D9 91 gives
    // (0x19<<6)|0x11 = 0x651.
    std::u32string out;
    for (const char* p = kRecitationScript[row].text_cp1256; *p != '\0'; ++p) {
        const std::string u = tavrin::forms::cp1256_to_utf8(std::string(1, *p));
        char32_t c = static_cast<unsigned char>(u[0]);
        if (u.size() == 2) c = ((c & 0x1F) << 6) | (u[1] & 0x3F);
        if (u.size() == 3) c = ((c & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
        out += c;
    }
    return out;
}

std::string row_utf8(int row) { return tavrin::forms::cp1256_to_utf8(kRecitationScript[row].text_cp1256); }

// Letters are U+0621..U+064A without U+0640.
bool is_letter(char32_t c) { return c >= 0x0621 && c <= 0x064A && c != 0x0640; }
// Marks are U+064B..U+0652, which includes kShadda. is_vowel stops at U+0650, so U+0651 and U+0652
// are marks but not vowels.
bool is_mark(char32_t c) { return c >= 0x064B && c <= 0x0652; }
bool is_vowel(char32_t c) { return c >= 0x064B && c <= 0x0650; }

// Rows 0 and 1 must both equal this string. It opens with two spaces, and kClosing ends with one.
const std::string kOpening =
    "  \u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
    "\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0646\u0650 "
    "\u0627\u0644\u0631\u0651\u064E\u062D\u0650\u064A\u0645\u0650";
const std::string kClosing =
    "\u0635\u064E\u062F\u064E\u0642\u064E \u0627\u0644\u0644\u0647\u064F "
    "\u0627\u0652\u0644\u0639\u064E\u0638\u0650\u064A\u0645 ";

TEST(RecitationScript, HasFiftyFiveRowsOfCueAndText) {
    ASSERT_EQ(kRecitationRowCount, 55);
    ASSERT_EQ(sizeof kRecitationScript / sizeof kRecitationScript[0], 55u);
    for (int r = 0; r < kRecitationRowCount; ++r) {
        ASSERT_NE(kRecitationScript[r].cue, nullptr) << r;
        ASSERT_NE(kRecitationScript[r].text_cp1256, nullptr) << r;
    }
}

TEST(RecitationScript, FormulaRowsAreExact) {
    EXPECT_EQ(row_utf8(0), kOpening);
    EXPECT_EQ(row_utf8(1), kOpening);
    EXPECT_EQ(row_utf8(54), kClosing);
    // One code point per byte, so these counts are also the rows' byte lengths.
    EXPECT_EQ(row_chars(0).size(), 39u);
    EXPECT_EQ(row_chars(54).size(), 23u);
}

// Rows 2..53 hold verses 1..52, so each row ends with " [r-1] ". Row 2, for example, ends " [1] ",
// and no digit or bracket may appear before that tail.
TEST(RecitationScript, VerseRowsEndWithTheirNumberInBrackets) {
    for (int r = 2; r <= 53; ++r) {
        const std::string text = row_utf8(r);
        const std::string tail = " [" + std::to_string(r - 1) + "] ";
        ASSERT_GT(text.size(), tail.size()) << r;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "row " << r;
        const std::string body = text.substr(0, text.size() - tail.size());
        EXPECT_NE(body.front(), ' ') << "row " << r;
        EXPECT_NE(body.back(), ' ') << "row " << r;
        EXPECT_EQ(body.find("  "), std::string::npos) << "row " << r;
        EXPECT_EQ(body.find_first_of("[]0123456789\r\n"), std::string::npos) << "row " << r;
    }
}

// The accepted Arabic range is exactly the union of is_letter and is_mark.
TEST(RecitationScript, UsesOnlyArabicLettersMarksSpaceDigitsAndBrackets) {
    for (int r = 0; r < kRecitationRowCount; ++r) {
        for (const char32_t c : row_chars(r)) {
            const bool ok = (c >= 0x0621 && c <= 0x0652 && c != 0x0640) || c == U' ' || (c >= U'0' && c <= U'9') ||
                            c == U'[' || c == U']';
            EXPECT_TRUE(ok) << "row " << r << " has U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(RecitationScript, ShaddaComesRightAfterItsLetterBeforeTheVowel) {
    for (int r = 0; r < kRecitationRowCount; ++r) {
        const std::u32string s = row_chars(r);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != kShadda) continue;
            ASSERT_GT(i, 0u) << r;
            // Every shadda must directly follow a letter. The assert above it also rejects a row
            // that begins with a shadda.
            EXPECT_TRUE(is_letter(s[i - 1])) << "row " << r << ", shadda at " << i << " follows a mark";
        }
    }
}

// Every letter of a verse carries a mark, except alef and the letters of long
// vowels, the lam of the article before a sun letter, and the detached
// letters that open verse 1.
TEST(RecitationScript, VersesAreVowelledThroughout) {
    const std::u32string unmarked_ok = U"\u0627\u0648\u064A\u0649";
    for (int r = 2; r <= 53; ++r) {
        const std::u32string s = row_chars(r);
        const std::size_t start = (r == 2) ? s.find(U' ') : 0;
        for (std::size_t i = start; i < s.size(); ++i) {
            if (!is_letter(s[i])) continue;
            // At the end of a row the next character counts as a space, so a final letter must be
            // one of unmarked_ok.
            const char32_t next = i + 1 < s.size() ? s[i + 1] : U' ';
            if (is_mark(next) || unmarked_ok.find(s[i]) != std::u32string::npos) continue;
            // The lam is accepted bare only when the letter after it carries a shadda.
            const bool sun_lam = s[i] == kLam && i + 2 < s.size() && is_letter(next) && s[i + 2] == kShadda;
            EXPECT_TRUE(sun_lam) << "row " << r << ": unmarked U+" << std::hex << static_cast<unsigned>(s[i]) << " at "
                                 << std::dec << i;
        }
    }
    // Seven UTF-8 bytes are three two-byte letters and a space.
    EXPECT_EQ(row_utf8(2).substr(0, 7), "\u0627\u0644\u0631 ");  // alif lam ra, bare
}

TEST(RecitationScript, NoVowelMarkIsFollowedByAnother) {
    for (int r = 0; r < kRecitationRowCount; ++r) {
        const std::u32string s = row_chars(r);
        for (std::size_t i = 1; i < s.size(); ++i) {
            // A vowel may follow a mark only when that mark is the shadda.
            EXPECT_FALSE(is_vowel(s[i]) && is_mark(s[i - 1]) && s[i - 1] != kShadda) << "row " << r << " at " << i;
        }
    }
}

TEST(RecitationScript, CuesAreDecimalTextStrictlyIncreasing) {
    // One to three integer digits and six or seven decimals. A trailing zero is also refused
    // below, so each cue has one spelling.
    const std::regex format("^[0-9]{1,3}\\.[0-9]{6,7}$");
    // Starting at -1, the first cue only has to be non-negative. Each later cue must exceed the
    // one before it.
    double previous = -1;
    for (int r = 0; r < kRecitationRowCount; ++r) {
        const char* cue = kRecitationScript[r].cue;
        const std::size_t len = std::strlen(cue);
        EXPECT_TRUE(std::regex_match(cue, format)) << "row " << r << ": " << cue;
        EXPECT_NE(cue[len - 1], '0') << "row " << r << ": trailing zero in " << cue;
        double value = 0;
        const auto [end, ec] = std::from_chars(cue, cue + len, value);  // "." whatever the locale
        ASSERT_EQ(ec, std::errc()) << cue;
        // The parse must consume the whole string, not just a numeric prefix.
        ASSERT_EQ(end, cue + len) << cue;
        EXPECT_GT(value, previous) << "row " << r;
        previous = value;
    }
    EXPECT_STREQ(kRecitationScript[0].cue, "0.5529864");
    EXPECT_STREQ(kRecitationScript[54].cue, "747.7734944");
}

TEST(RecitationScript, RowsRoundTripThroughUtf8) {
    for (int r = 0; r < kRecitationRowCount; ++r) {
        const char* bytes = kRecitationScript[r].text_cp1256;
        // Each row must survive a trip through UTF-8 and back unchanged.
        EXPECT_EQ(tavrin::forms::utf8_to_cp1256(tavrin::forms::cp1256_to_utf8(bytes)), std::string(bytes)) << r;
    }
}

}  // namespace
