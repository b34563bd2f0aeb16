// Text layout and fonts registered while the program runs.
#include "x11_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "x11_backend.h"

namespace tavrin::platform::x11::testing {
namespace {

namespace fs = std::filesystem;

const char* kProbeFace = "Tavrin Probe Face";

// The command runs through the shell; output is read in chunks of up to 511 characters, and a
// popen failure gives an empty string.
std::string run_output(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class TextTest : public X11Test {
protected:
    // dynamic_cast to a reference throws std::bad_cast if the platform under test is not an
    // X11Platform.
    TextEngine& engine() { return dynamic_cast<X11Platform&>(p()).text_engine(); }

    // Columns of the box that hold any pixel other than the background.
    std::pair<int, int> ink_columns(WindowHandle w, const PixelRect& box, Rgb background) {
        // Pixels come row by row, so column x of row y is at y * box.w + x.
        auto px = observer_.pixels(static_cast<Window>(w), box.x, box.y, box.w, box.h);
        int first = -1, last = -1;
        for (int x = 0; x < box.w; ++x)
            for (int y = 0; y < box.h; ++y)
                if (px[y * box.w + x] != rgb8(background)) {
                    if (first < 0) first = x;
                    last = x;
                }
        // Results are window columns, not box columns; -1 stands for a box with no ink at all.
        return {first < 0 ? -1 : box.x + first, last < 0 ? -1 : box.x + last};
    }

    TextBlock block(const std::string& text, const std::string& face = "DejaVu Sans", float size = 12.0f) {
        TextBlock t;
        t.utf8 = text;
        t.font.face = face;
        t.font.size_pt = size;
        return t;
    }
};

TEST_F(TextTest, FontFileRegisteredAfterTheFirstTextIsUsed) {
    // A font whose family exists nowhere else: Amiri under another name, in a
    // file whose name does not end in .ttf.
    const fs::path dir = fs::temp_directory_path() / ("tavrin-font-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Asks fontconfig for the file that holds Amiri Regular, to copy it under another family name.
    const std::string amiri = run_output("fc-match -f '%{file}' Amiri:style=Regular");
    // fontTools rewrites name records 1, 4 and 16 (family, full name and typographic family) to
    // the probe name and prints ok only if the save worked.
    const std::string made = run_output(
        "/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
        "f = TTFont(sys.argv[1]); n = f['name']; "
        "[r.__setattr__('string', sys.argv[3]) for r in n.names if r.nameID in (1, 4, 16)]; "
        "f.save(sys.argv[2]); print('ok')\" '" +
        amiri + "' '" + (dir / "probe.inf").string() + "' '" + kProbeFace + "'");
    ASSERT_EQ(made, "ok") << "could not make the test font from " << amiri;
    // fc-scan confirms the new file reads back with the probe name as its family.
    ASSERT_EQ(run_output("fc-scan --format '%{family[0]}' '" + (dir / "probe.inf").string() + "'"), kProbeFace);

    WindowHandle w = shown_window({0, 0, 300, 120}, rgb(255, 255, 255));
    const PixelRect a{0, 0, 300, 60}, b{0, 60, 300, 60};
    // The top band uses the probe face and the bottom band Amiri, with the same text and size;
    // once the probe file is known they are the same outlines, so the bands match pixel for pixel.
    auto draw_both = [&] {
        p().paint(w, {0, 0, 300, 120}, [&](Painter& g) {
            g.fill_rect({0, 0, 300, 120}, rgb(255, 255, 255));
            g.draw_text(block("Probe 123 \u0633\u0648\u0631\u0629", kProbeFace, 18), a);
            g.draw_text(block("Probe 123 \u0633\u0648\u0631\u0629", "Amiri", 18), b);
        });
        auto top = observer_.pixels(static_cast<Window>(w), 0, 0, 300, 60);
        auto bottom = observer_.pixels(static_cast<Window>(w), 0, 60, 300, 60);
        return top == bottom;
    };
    // Drawn and measured twice, so that the face's fallback is laid out and
    // kept before the font arrives.
    EXPECT_FALSE(draw_both());
    EXPECT_FALSE(draw_both());
    const TextBlock probe_text = block("Probe 123", kProbeFace, 18), amiri_text = block("Probe 123", "Amiri", 18);
    // Measured twice as well, so that a measurement is kept for the fallback too.
    EXPECT_NE(p().measure_text(probe_text, 0), p().measure_text(amiri_text, 0));
    EXPECT_NE(p().measure_text(probe_text, 0), p().measure_text(amiri_text, 0));
    // No font with the probe name exists yet, so another family must be chosen.
    EXPECT_NE(engine().chosen_family(block("Probe", kProbeFace).font, "Probe"), kProbeFace);

    // Registered by a relative name, from the current directory.
    const fs::path before = fs::current_path();
    // The relative name is resolved against the current folder, which is restored right after the
    // call, so the name must be resolved at registration.
    fs::current_path(dir);
    EXPECT_EQ(p().add_font_resource("probe.inf"), 1);
    fs::current_path(before);
    // Draw and measure now match Amiri, so layouts kept for the fallback were not reused after
    // registration.
    EXPECT_EQ(engine().chosen_family(block("Probe", kProbeFace).font, "Probe"), kProbeFace);
    EXPECT_TRUE(draw_both());
    EXPECT_EQ(p().measure_text(probe_text, 0), p().measure_text(amiri_text, 0));

    std::ofstream(dir / "notes.inf") << "not a font\n";
    // A file that is not a font, a missing file and a folder each register nothing and return 0.
    EXPECT_EQ(p().add_font_resource((dir / "notes.inf").string()), 0);
    EXPECT_EQ(p().add_font_resource((dir / "missing.inf").string()), 0);
    EXPECT_EQ(p().add_font_resource(dir.string()), 0);
    fs::remove_all(dir);
}

TEST_F(TextTest, MeasuringFollowsLineBreaksAndWrapping) {
    const PixelSize one = p().measure_text(block("Ab"), 0);
    const PixelSize crlf = p().measure_text(block("Ab\r\nAb"), 0);
    // A CR LF pair counts as one line break, the same as LF alone.
    EXPECT_EQ(crlf, p().measure_text(block("Ab\nAb"), 0));
    EXPECT_EQ(crlf.w, one.w);
    // Two lines are about twice the height of one, within 2 pixels.
    EXPECT_NEAR(crlf.h, 2 * one.h, 2);
    // 12 pt at 96 dpi is 16 pixels.
    EXPECT_GE(one.h, 16);
    EXPECT_LE(one.h, 24);

    const TextBlock sentence = block("the quick brown fox jumps over the lazy dog");
    const PixelSize flat = p().measure_text(sentence, 0);
    // A width of 100 forces the sentence to wrap onto at least three lines.
    const PixelSize wrapped = p().measure_text(sentence, 100);
    EXPECT_LE(wrapped.w, 100);
    EXPECT_GE(wrapped.h, 3 * one.h);
    EXPECT_GT(flat.w, 200);
    EXPECT_EQ(flat.h, one.h);
    // A single word with no break point must still fit the 60-pixel width, so it is broken inside
    // the word.
    EXPECT_LE(p().measure_text(block("WWWWWWWWWWWWWWWWWWWWWWWW"), 60).w, 60);
}

TEST_F(TextTest, ArabicMarksArePlacedByTheFontWithoutTakingSpace) {
    const PixelSize bare = p().measure_text(block("\u0628\u0633\u0645", "Amiri", 30), 0);
    const PixelSize marked = p().measure_text(block("\u0628\u0650\u0633\u0652\u0645\u0650", "Amiri", 30), 0);
    // The marks are placed above and below the letters and may add at most 1 pixel of width.
    EXPECT_NEAR(marked.w, bare.w, 1);
    // Joined letters are narrower than the same letters standing alone.
    int isolated = 0;
    for (const char* letter : {"\u0628", "\u0633", "\u0645"})
        isolated += p().measure_text(block(letter, "Amiri", 30), 0).w;
    // Sums the widths of the letters measured one at a time, in their standalone forms.
    EXPECT_LT(bare.w, isolated);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheBoxAndTheBoxClips) {
    const Rgb white = rgb(255, 255, 255);
    WindowHandle w = shown_window({0, 0, 320, 160}, white);
    const PixelRect boxes[] = {{10, 10, 200, 30}, {10, 50, 200, 30}, {10, 90, 200, 30}};
    const TextAlign aligns[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    p().paint(w, {0, 0, 320, 160}, [&](Painter& g) {
        for (int i = 0; i < 3; ++i) {
            TextBlock t = block("IIII");
            t.align = aligns[i];
            g.draw_text(t, boxes[i]);
        }
        // Far too long for its box: nothing may show outside it.
        g.draw_text(block("WWWWWWWWWWWWWWWWWWWW", "DejaVu Sans", 20), {10, 130, 60, 12});
    });
    auto [l0, l1] = ink_columns(w, boxes[0], white);
    auto [c0, c1] = ink_columns(w, boxes[1], white);
    auto [r0, r1] = ink_columns(w, boxes[2], white);
    // Left-aligned ink must start within 3 pixels of the box's left edge, x = 10.
    EXPECT_LE(l0, 13);
    // The centred line's midpoint must be within 3 pixels of the box's centre, 10 + 200 / 2 = 110.
    EXPECT_NEAR((c0 + c1) / 2.0, 110, 3);
    // The box's last column is 10 + 200 - 1 = 209; right-aligned ink must reach 205.
    EXPECT_GE(r1, 205);
    // The same text must have the same ink width whatever its alignment.
    EXPECT_EQ(l1 - l0, r1 - r0);
    // The band from row 125 to 154 catches ink leaking left or right of the clip box, whose
    // columns run from 10 to 69.
    auto [o0, o1] = ink_columns(w, {0, 125, 320, 30}, white);
    EXPECT_GE(o0, 10);
    EXPECT_LE(o1, 69);
    // The clip box ends at row 141, so rows 142 to 154 must hold no ink.
    EXPECT_EQ(ink_columns(w, {0, 142, 320, 13}, white).first, -1);
}

TEST(TextHelpers, LineBreaksAndFaceSubstitutes) {
    // CR LF and a lone CR both become LF, and LF is kept as it is.
    EXPECT_EQ(normalize_breaks("a\r\nb\rc\nd\r\n"), "a\nb\nc\nd\n");
    // A face with a listed substitute gets it appended; an unknown face passes through unchanged,
    // and an empty one becomes Sans.
    EXPECT_EQ(family_list("Traditional Arabic"), "Traditional Arabic,Amiri");
    EXPECT_EQ(family_list("Surat_Tavrin"), "Surat_Tavrin");
    EXPECT_EQ(family_list(""), "Sans");
}

}  // namespace
}  // namespace tavrin::platform::x11::testing
