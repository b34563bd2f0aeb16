// verse_fit: how the captions of the recitation fit the verse block of the
// cover window, at the usual screen sizes, with a given verse font file.
// Prints markdown tables. Needs an X display (the text is laid out by the
// program's own X11 platform layer); run it under with_xvfb.sh.
//
//   verse_fit [--label TEXT] [--detail WxH]... FONT_FILE
//   verse_fit --ink FONT_FILE     prints only "HIGHEST LOWEST", the ink reach
//                                 of the captions in font units (no display)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "captions.h"
#include "fit_table.h"
#include "ink.h"
#include "tavrin/platform/x11_platform.h"

namespace {

using namespace tavrin;

constexpr std::pair<int, int> kScreens[] = {{800, 600},   {1024, 768},  {1366, 768},
                                            {1920, 1080}, {2560, 1440}, {3840, 2160}};

struct Options {
    std::string font, label;
    std::vector<std::pair<int, int>> detail;
    bool ink_only = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ink") {
            o.ink_only = true;
        } else if (a == "--label" && i + 1 < argc) {
            o.label = argv[++i];
        } else if (a == "--detail" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
            o.detail.emplace_back(w, h);
        } else if (!a.empty() && a[0] != '-' && o.font.empty()) {
            o.font = a;
        } else {
            return false;
        }
    }
    if (o.label.empty()) o.label = o.font;
    return !o.font.empty();
}

// Every line the verse labels can show, one by one, for the ink check.
std::vector<fit::NamedLine> caption_lines(const std::vector<fit::Caption>& captions) {
    std::vector<fit::NamedLine> out;
    for (const fit::Caption& c : captions) {
        std::string rest = c.utf8;
        for (std::size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2))
            out.push_back({c.name, rest.substr(0, at)});
        out.push_back({c.name, rest});
    }
    return out;
}

void print_font(const Options& o, const fit::InkReach& ink, fit::FitMeasure& m) {
    const double em = ink.units_per_em;
    std::printf("### %s\n\n", o.label.c_str());
    std::printf("- line box (hhea): ascent %d, descent %d of %d units per em: %.2f em\n", ink.ascent, ink.descent,
                ink.units_per_em, (ink.ascent + ink.descent) / em);
    std::printf("- ink of every caption line (HarfBuzz): highest +%d (%s), lowest -%d (%s): %.2f em\n", ink.highest,
                ink.highest_in.c_str(), ink.lowest, ink.lowest_in.c_str(), (ink.highest + ink.lowest) / em);
    std::printf("- line height / type size as pango lays it out: %.3f (at 54 pt), %.3f (at 108 pt)\n\n",
                m.line_height_ratio(54), m.line_height_ratio(108));
}

// How much of the text a cut hides: below the deepest mark the line box is
// empty, so a cut no deeper than that hides nothing, and a cut of a few
// pixels more only touches the lowest marks of the last line.
std::string ink_cut(const fit::CaptionFit& w, const fit::ScreenFit& s, const fit::InkReach& ink) {
    double em_px = s.box.size_pt * 96.0 / 72.0;
    double empty_px = static_cast<double>(ink.descent - ink.lowest) / ink.units_per_em * em_px;
    double cut = w.overflow_px - empty_px;
    char text[96];
    if (cut < 1.0) {
        std::snprintf(text, sizeof text, "none (the %.0f px under the marks)", empty_px);
    } else if (w.overflow_lines == 1 && w.overflow_px < s.line_height_px / 4) {
        std::snprintf(text, sizeof text, "at most %.0f px of the lowest marks", std::ceil(cut));
    } else {
        std::snprintf(text, sizeof text, "yes, %d of %d lines", w.overflow_lines, w.lines);
    }
    return text;
}

void print_summary(const std::vector<fit::ScreenFit>& fits, const fit::InkReach& ink) {
    std::printf(
        "| screen | type | verse block (px) | line height (px) | lines in block | captions that fit | "
        "worst caption | its lines | overflow | ink cut off |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const fit::ScreenFit& s : fits) {
        const fit::CaptionFit* w = s.worst();
        std::string worst = w ? w->caption->name : "—";
        std::string lines = w ? std::to_string(w->lines) : "—";
        std::string over = "none", cut = "—";
        if (w) {
            over = std::to_string(w->overflow_lines) + (w->overflow_lines == 1 ? " line (" : " lines (") +
                   std::to_string(w->overflow_px) + " px)";
            cut = ink_cut(*w, s, ink);
        }
        std::printf("| %dx%d | %d pt | %d x %d | %.1f | %d | %d / %zu | %s | %s | %s | %s |\n", s.box.screen_w,
                    s.box.screen_h, s.box.size_pt, s.box.rect.w, s.box.rect.h, s.line_height_px, s.lines_in_block,
                    s.fitting(), s.captions.size(), worst.c_str(), lines.c_str(), over.c_str(), cut.c_str());
    }
    std::printf("\n");
}

void print_detail(const fit::ScreenFit& s) {
    std::printf("Per caption at %dx%d (%d pt, block %d x %d px, %d lines):\n\n", s.box.screen_w, s.box.screen_h,
                s.box.size_pt, s.box.rect.w, s.box.rect.h, s.lines_in_block);
    std::printf(
        "| caption | text (characters) | lines | height (px) | fits | overflow (lines) |\n"
        "|---|---|---|---|---|---|\n");
    for (const fit::CaptionFit& c : s.captions) {
        std::printf("| %s | %d | %d | %d | %s | %s |\n", c.caption->name.c_str(), c.caption->text_chars, c.lines,
                    c.height_px, c.fits ? "yes" : "no", c.fits ? "" : std::to_string(c.overflow_lines).c_str());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: verse_fit [--label TEXT] [--detail WxH]... FONT_FILE | --ink FONT_FILE\n");
        return 2;
    }
    const std::vector<fit::Caption> captions = fit::all_captions();
    auto ink = fit::ink_reach(o.font, caption_lines(captions));
    if (!ink) {
        std::fprintf(stderr, "verse_fit: %s\n", ink.error().message.c_str());
        return 1;
    }
    if (o.ink_only) {
        std::printf("%d %d\n", ink->highest, ink->lowest);
        return 0;
    }
    auto created = platform::create_x11_platform();
    if (!created) {
        std::fprintf(stderr, "verse_fit: %s\n", created.error().message.c_str());
        return 1;
    }
    platform::Platform& plat = *created.value();
    if (plat.add_font_resource(o.font) <= 0) {
        std::fprintf(stderr, "verse_fit: %s holds no font\n", o.font.c_str());
        return 1;
    }
    fit::FitMeasure measure(plat);
    print_font(o, *ink, measure);
    std::vector<fit::ScreenFit> fits;
    for (auto [w, h] : kScreens) fits.push_back(measure.measure(w, h, captions));
    print_summary(fits, *ink);
    for (auto [w, h] : o.detail) print_detail(measure.measure(w, h, captions));
    return 0;
}
