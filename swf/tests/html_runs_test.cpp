// A field's HTML read into styled runs: nesting tags, colours and sizes,
// line breaks, entities, and hostile input that stays bounded.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/html_runs.h"
#include "render/text_layout.h"

namespace tavrin::swf::testing {
namespace {

// Runs as "text{#rrggbb size b i face}" pieces, one per change of style;
// a line break shows as "|".
std::string describe(const StyledText& t) {
    std::string out;
    for (std::size_t i = 0; i < t.codes.size();) {
        std::size_t end = i;
        std::string text;
        while (end < t.codes.size() && t.style[end] == t.style[i]) {
            std::uint32_t c = t.codes[end++];
            text += c == '\n' ? '|' : c < 0x80 ? static_cast<char>(c) : '?';
        }
        const RunStyle& s = t.styles[t.style[i]];
        char style[80];
        std::snprintf(style, sizeof style, "{#%02x%02x%02x %g%s%s%s%s}", s.color.r, s.color.g, s.color.b, s.size / 20,
                      s.bold ? " b" : "", s.italic ? " i" : "", s.face.empty() ? "" : " ", s.face.c_str());
        out += text + style;
        i = end;
    }
    return out;
}

TEST(SwfHtmlRuns, TagsStyleTheirText) {
    struct Case final {
        const char* what;
        const char* html;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "abc", "abc{#000000 12}"},
        {"colour runs", "<font color=\"#FF0000\">red</font> and <font color='#00ff00'>green</font>",
         "red{#ff0000 12} and {#000000 12}green{#00ff00 12}"},
        {"bold, italic, both, nested", "<b>B</b><i>I</i><b><i>Z</i></b>x",
         "B{#000000 12 b}I{#000000 12 i}Z{#000000 12 b i}x{#000000 12}"},
        {"sizes absolute and relative", "<font size=\"20\">a<font size=\"-4\">b</font></font>",
         "a{#000000 20}b{#000000 16}"},
        {"face", "<font face=\"Serif\">s</font>", "s{#000000 12 Serif}"},
        {"a break at the start is kept", "<br>x", "|x{#000000 12}"},
        {"paragraphs end lines, the last one's end is dropped", "<p>a</p><p>b</p>", "a|b{#000000 12}"},
        {"unknown tags and a stray close are dropped", "<blink>a</i></blink>b", "ab{#000000 12}"},
        {"entities", "&lt;&amp;&gt;&quot;&nbsp;&bogus;", "<&>\" &bogus;{#000000 12}"},
        {"an unclosed tag ends the text", "ab<font color=", "ab{#000000 12}"},
        {"upper case tags and attributes", "<B><FONT COLOR=\"#0000FF\">x</FONT></B>", "x{#0000ff 12 b}"},
    };
    RunStyle base;
    for (const auto& c : cases) EXPECT_EQ(describe(parse_html_runs(c.html, base, 4096)), c.expected) << c.what;
}

TEST(SwfHtmlRuns, HostileHtmlStaysBounded) {
    RunStyle base;
    // Thousands of distinct colours share the last style once the table is full.
    std::string many;
    for (int i = 0; i < 5000; ++i) {
        char tag[40];
        std::snprintf(tag, sizeof tag, "<font color=\"#%06x\">x", i);
        many += tag;
    }
    StyledText t = parse_html_runs(many, base, 100000);
    EXPECT_EQ(t.codes.size(), 5000u);
    EXPECT_LE(t.styles.size(), kMaxRunStyles);
    // Characters past the cap are not read.
    EXPECT_EQ(parse_html_runs(std::string(1 << 20, 'a'), base, 4096).codes.size(), 4096u);
    // Deep nesting keeps the innermost style it could hold, and closes unwind.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<b>";
    deep += "x";
    for (int i = 0; i < 1000; ++i) deep += "</b>";
    deep += "y";
    EXPECT_EQ(describe(parse_html_runs(deep, base, 4096)), "x{#000000 12 b}y{#000000 12}");
}

}  // namespace
}  // namespace tavrin::swf::testing
