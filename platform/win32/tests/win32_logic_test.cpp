// The Win32 backend's own logic: window messages as the program's events,
// handle values, the command line. Runs under Wine in the cross-build.
#include <gtest/gtest.h>

#include "message_map.h"

namespace tavrin::platform::win32 {
namespace {

// Message numbers fed to map_input, including paint, which is not input.
constexpr unsigned kWmMouseMove = 0x200, kWmLButtonDown = 0x201, kWmLButtonUp = 0x202, kWmRButtonDown = 0x204,
                   kWmMButtonUp = 0x208, kWmKeyDown = 0x100, kWmKeyUp = 0x101, kWmChar = 0x102, kWmSysKeyDown = 0x104,
                   kWmSysChar = 0x106, kWmPaint = 0x0F;

// Packs x into the low and y into the high 16-bit word of lparam; negative values keep their two's
// complement bits, so point(-3, -40) sets the top bit of each word.
std::int64_t point(int x, int y) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

TEST(MessageMap, MouseMessagesCarryPositionButtonAndShift) {
    struct Case {
        unsigned id;
        EventType type;
        int button;
    } cases[] = {
        {kWmMouseMove, EventType::MouseMove, 0}, {kWmLButtonDown, EventType::MouseDown, 1},
        {kWmLButtonUp, EventType::MouseUp, 1},   {kWmRButtonDown, EventType::MouseDown, 2},
        {kWmMButtonUp, EventType::MouseUp, 4},
    };
    char16_t pending = 0;
    for (const auto& c : cases) {
        // Shift and Alt held gives shift state 1|4, and every mouse message must carry window 77
        // and position 12, 34 through unchanged.
        auto e = map_input({c.id, 0, point(12, 34)}, 77, {true, false, true}, pending);
        ASSERT_TRUE(e) << c.id;
        EXPECT_EQ(e->type, c.type) << c.id;
        EXPECT_EQ(e->button, c.button) << c.id;
        EXPECT_EQ(e->window, 77);
        EXPECT_EQ(e->x, 12);
        EXPECT_EQ(e->y, 34);
        EXPECT_EQ(e->shift, 1 | 4);
    }
    // A captured pointer left of and above the window: signed positions.
    auto e = map_input({kWmMouseMove, 0, point(-3, -40)}, 1, {}, pending);
    // These pass only because the words of lparam are read as signed 16-bit numbers.
    EXPECT_EQ(e->x, -3);
    EXPECT_EQ(e->y, -40);
}

TEST(MessageMap, KeysKeepTheirVirtualKeyCodes) {
    char16_t pending = 0;
    struct Case {
        unsigned id;
        std::uint64_t vk;
        EventType type;
    } cases[] = {
        {kWmKeyDown, 13, EventType::KeyDown},  {kWmKeyUp, 27, EventType::KeyUp},
        {kWmKeyDown, 'A', EventType::KeyDown}, {kWmSysKeyDown, 18, EventType::KeyDown},
        {kWmKeyDown, 112, EventType::KeyDown},
    };
    for (const auto& c : cases) {
        // Only Ctrl is held, so shift is 2; the virtual-key code in wparam must come back
        // unchanged as key.
        auto e = map_input({c.id, c.vk, 0}, 5, {false, true, false}, pending);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->key, static_cast<int>(c.vk));
        EXPECT_EQ(e->shift, 2);
    }
    // A non-input message and an Alt character both give no event.
    EXPECT_FALSE(map_input({kWmPaint, 0, 0}, 5, {}, pending));
    EXPECT_FALSE(map_input({kWmSysChar, 'x', 0}, 5, {}, pending));
}

TEST(MessageMap, CharactersJoinSurrogatePairs) {
    char16_t pending = 0;
    auto alef = map_input({kWmChar, 0x0627, 0}, 5, {}, pending);
    ASSERT_TRUE(alef);
    EXPECT_EQ(alef->type, EventType::Char);
    EXPECT_EQ(alef->ch, U'\u0627');
    // 0xD83D is a high surrogate: it is held in pending and yields nothing, and the low half
    // 0xDE00 that follows combines with it into U+1F600.
    EXPECT_FALSE(map_input({kWmChar, 0xD83D, 0}, 5, {}, pending));
    auto pair = map_input({kWmChar, 0xDE00, 0}, 5, {}, pending);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->ch, U'\U0001F600');
    // A low half with nothing before it is dropped.
    EXPECT_FALSE(map_input({kWmChar, 0xDE00, 0}, 5, {}, pending));
}

// Values that fit in 32 bits are sign-extended, so 0xFFFFFFFE becomes -2; bits above 32, as in
// 0x100010066, are dropped.
TEST(Handles, ThirtyTwoBitValuesAreSignExtended) {
    struct Case {
        WindowHandle program;
        std::intptr_t native;
    } cases[] = {
        {0, 0}, {328, 328}, {0x7FFFFFFF, 0x7FFFFFFF}, {-2, -2}, {0xFFFFFFFE, -2}, {0x100010066, 0x10066},
    };
    for (const auto& c : cases) EXPECT_EQ(to_native_handle(c.program), c.native) << c.program;
    EXPECT_EQ(from_native_handle(-2), -2);
    EXPECT_EQ(from_native_handle(0x10066), 0x10066);
}

// A quoted name may hold spaces, and an unquoted one ends at the first space or tab. The blanks
// after the name are skipped, but the rest is kept as it is, trailing blanks included. An
// unterminated quote consumes the whole line.
TEST(CommandLine, ArgumentsFollowTheProgramName) {
    struct Case {
        const char16_t* line;
        const char16_t* args;
    } cases[] = {
        {u"\"C:\\Windows\\Tavrin Screen Saver.scr\" /p 1234", u"/p 1234"},
        {u"\"C:\\Windows\\Tavrin Screen Saver.scr\"   /s", u"/s"},
        {u"C:\\WINDOWS\\TAVRIN~1.SCR /c:5678", u"/c:5678"},
        {u"saver.scr", u""},
        {u"\"C:\\a b\\saver.scr\"", u""},
        {u"saver.scr\t/p\t  12 34  ", u"/p\t  12 34  "},
        {u"\"unterminated /s", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(arguments_of(c.line), c.args) << to_utf8(c.line);
}

TEST(Text, Utf16RoundTripAndBadBytes) {
    // Mixes ASCII, an Arabic word and a four-byte UTF-8 character, so the round trip must pass
    // through a surrogate pair.
    const std::string text = "Lumarest/S \xD8\xB3\xD9\x88\xD8\xB1\xD8\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(to_utf8(to_utf16(text)), text);
    // A lone 0xFF byte is malformed UTF-8 and becomes a single U+FFFD.
    EXPECT_EQ(to_utf16("a\xFFz"), u"a\uFFFDz");
}

}  // namespace
}  // namespace tavrin::platform::win32
