// The core helpers: the edges where a hand-written copy most often goes
// wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tavrin/core/checked_int.h"
#include "tavrin/core/expected.h"
#include "tavrin/core/little_endian.h"
#include "tavrin/core/local_time.h"
#include "tavrin/core/memory.h"
#include "tavrin/core/utf8.h"

namespace tavrin::core {
namespace {

TEST(Utf8, EncodesEveryLengthAndReadsItBack) {
    struct Case {
        char32_t c;
        const char* bytes;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x627, "\xD8\xA7"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_utf8(out, c.c);
        EXPECT_EQ(out, c.bytes) << std::hex << static_cast<unsigned>(c.c);
        std::size_t pos = 0;
        EXPECT_EQ(next_code_point(out, pos), c.c);
        EXPECT_EQ(pos, out.size());
    }
    // What is no character is written as the replacement character.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        append_utf8(out, bad);
        EXPECT_EQ(out, "\xEF\xBF\xBD");
    }
}

TEST(Utf8, RefusesMalformedSequencesWithoutMoving) {
    for (std::string bad : {"\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\xD8", "\xE0\xA0", "\xC3\x28"}) {
        std::size_t pos = 0;
        EXPECT_FALSE(next_code_point(bad, pos)) << testing::PrintToString(bad);
        EXPECT_EQ(pos, 0u);
    }
}

TEST(Utf8, Latin1AndUtf16) {
    EXPECT_EQ(latin1_to_utf8("a\xE9\xFF"), "a\xC3\xA9\xC3\xBF");
    // "a", alef, a surrogate pair (U+1F600), a lone high surrogate, then the end.
    const unsigned char utf16[] = {'a', 0, 0x27, 0x06, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8, 0, 0, 'x', 0};
    EXPECT_EQ(utf16le_to_utf8(utf16, sizeof utf16), "a\xD8\xA7\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // An odd trailing byte is not half a character.
    const unsigned char odd[] = {'o', 0, 'k'};
    EXPECT_EQ(utf16le_to_utf8(odd, sizeof odd), "o");
    // And back: a malformed byte is one U+FFFD, U+1F600 a pair.
    EXPECT_EQ(utf8_to_utf16("a\xD8\xA7\xF0\x9F\x98\x80\xFFz"), u"a\u0627\U0001F600\uFFFDz");
}

TEST(LittleEndian, ReadsLowByteFirst) {
    const unsigned char b[] = {0x01, 0x02, 0x03, 0x84, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(le16(b), 0x0201u);
    EXPECT_EQ(le32(b), 0x84030201u);
    EXPECT_EQ(le64(b), 0x8807060584030201ull);
}

TEST(CheckedInt, RefusesWhatDoesNotFit) {
    EXPECT_EQ(to_int32(0.0), 0);
    EXPECT_EQ(to_int32(17.9), 17);
    EXPECT_EQ(to_int32(-17.9), -17);
    EXPECT_EQ(to_int32(2147483647.0), 2147483647);
    EXPECT_EQ(to_int32(2147483647.9), 2147483647);
    EXPECT_EQ(to_int32(-2147483648.0), -2147483647 - 1);
    EXPECT_FALSE(to_int32(2147483648.0));
    EXPECT_FALSE(to_int32(-2147483649.0));
    EXPECT_FALSE(to_int32(1e300));
    EXPECT_FALSE(to_int32(std::nan("")));
    EXPECT_FALSE(to_int32(HUGE_VAL));
    EXPECT_FALSE(to_int32(-HUGE_VAL));
}

Expected<int> half(int v) {
    if (v % 2) return Error{"odd"};
    return v / 2;
}

TEST(ExpectedValue, CarriesValueOrError) {
    auto good = half(8);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 4);
    auto bad = half(3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "odd");
}

// Growing a buffer with its pages mapped ahead keeps what it held and
// zeroes the rest, whatever its size and alignment.
TEST(Memory, ResizePopulatedKeepsContentsAndZeroesTheRest) {
    for (std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{70000}}) {
        std::vector<std::uint32_t> v(from, 0xABCDEF01u);
        core::resize_populated(v, 3 << 20);
        ASSERT_EQ(v.size(), std::size_t{3} << 20);
        EXPECT_EQ(std::count(v.begin(), v.begin() + from, 0xABCDEF01u), static_cast<long>(from));
        EXPECT_EQ(std::count(v.begin() + from, v.end(), 0u), static_cast<long>(v.size() - from));
        core::resize_populated(v, 5);
        EXPECT_EQ(v.size(), 5u);
    }
    core::populate_memory(nullptr, 1 << 20);  // nothing to map, no harm
}

TEST(LocalTime, CivilDays) {
    EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
    EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
    EXPECT_EQ(days_from_civil(2024, 2, 29) + 1, days_from_civil(2024, 3, 1));
}

void set_zone(const char* tz) {
#ifdef _WIN32
    _putenv_s("TZ", tz);
    _tzset();
#else
    setenv("TZ", tz, 1);
    tzset();
#endif
}

TEST(LocalTime, OffsetFollowsTheZoneAndItsSummerTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    const std::int64_t winter = 1704067200000;  // 2024-01-01 00:00 UTC
    const std::int64_t summer = 1719792000000;  // 2024-07-01 00:00 UTC
    set_zone("XYZ-3");                          // three hours east of UTC
    EXPECT_EQ(local_offset_s(winter), 3 * 3600);
    set_zone("UTC0");
    EXPECT_EQ(local_offset_s(summer), 0);
    set_zone("AAA5BBB");  // five hours west, one hour less in summer
    EXPECT_EQ(local_offset_s(winter), -5 * 3600);
    EXPECT_EQ(local_offset_s(summer), -4 * 3600);
    if (old) {
        set_zone(saved.c_str());
    } else {
#ifdef _WIN32
        _putenv_s("TZ", "");
        _tzset();
#else
        unsetenv("TZ");
        tzset();
#endif
    }
}

}  // namespace
}  // namespace tavrin::core
