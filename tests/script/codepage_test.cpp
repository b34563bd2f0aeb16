// The windows-1256 codec against the C library's own table of that code page.
#include "tavrin/forms/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

using tavrin::forms::cp1256_to_utf8;
using tavrin::forms::utf8_to_cp1256;

// The C library's decoding of one byte, or "" if it has none.
std::string iconv_decode(char byte) {
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1256");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
    char in[1] = {byte};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    size_t inleft = 1;
    size_t outleft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "";
    return std::string(out, outp);
}

TEST(Codepage, EveryByteDecodesAsTheSystemTableAndEncodesBack) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = cp1256_to_utf8(byte);
        EXPECT_EQ(utf8, iconv_decode(static_cast<char>(b))) << "byte 0x" << std::hex << b;
        EXPECT_EQ(utf8_to_cp1256(utf8), byte) << "byte 0x" << std::hex << b;
    }
}

TEST(Codepage, ArabicWordWithShaddaBeforeFathaKeepsItsOrder) {
    // "اللَّهِ": lam, shadda, fatha - not canonical order, and must stay so.
    const std::string cp = "\xc7\xe1\xe1\xf8\xf3\xe5\xf6";
    const std::string utf8 = "\u0627\u0644\u0644\u0651\u064E\u0647\u0650";
    EXPECT_EQ(cp1256_to_utf8(cp), utf8);
    EXPECT_EQ(utf8_to_cp1256(utf8), cp);
    EXPECT_EQ(cp1256_to_utf8(""), "");
    EXPECT_EQ(utf8_to_cp1256(""), "");
}

TEST(Codepage, CharactersWithoutAByteAndMalformedUtf8AreRefused) {
    const char* cases[] = {
        "\u0671",               // alef wasla
        "\u0670",               // dagger alef
        "\u06E1",               // Uthmani sukun
        "\u0628\u0654",         // letter followed by a combining hamza
        "a\U0001F600",          // outside the Basic Multilingual Plane
        "\x80",                 // lone continuation byte
        "\xD9",                 // truncated two-byte sequence
        "\xE2\x82",             // truncated three-byte sequence
        "\xC0\xA0",             // overlong form of a space
        "\xED\xA0\x80",         // surrogate
        "\xF8\x88\x80\x80\x80"  // five-byte lead
    };
    for (const char* text : cases) {
        EXPECT_EQ(utf8_to_cp1256(text), std::nullopt) << text;
    }
}

}  // namespace
