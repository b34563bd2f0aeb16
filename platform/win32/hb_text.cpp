/*
 * Lays out and draws label text on Windows. Text is split into paragraphs, and Uniscribe splits
 * each paragraph into runs of one bidi level and gives their visual order. HarfBuzz then shapes
 * each run against the bytes of the font GDI actually selected, and cairo draws the glyphs through
 * that same GDI font. Fonts are cached per FontSpec in fonts_, and layouts per text, font and wrap
 * width in layouts_, with the least recently used layout evicted once 32 are held; each layout
 * points at the Font it was built with. draw and measure both go through layout_for, and
 * add_font_file registers a font with GDI and empties both caches, layouts first since they point
 * into fonts.
 */
#include "hb_text.h"

#include <usp10.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "message_map.h"

namespace tavrin::platform::win32 {

namespace {

// Upper bound on layouts_ kept by layout_for; reaching it evicts the entry with the smallest
// last_use.
constexpr std::size_t kCachedLayouts = 32;

// Sizes are points at 96 dots per inch, the resolution the forms were laid out for.
double pixel_size(float points) { return std::max(1.0, static_cast<double>(points) * 96.0 / 72.0); }

// Strong right-to-left means code units from U+0590 to U+08FF and the ranges U+FB1D to U+FDFF and
// U+FE70 to U+FEFF; surrogate halves are never counted.
bool is_rtl(char16_t c) { return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }
// Strong left-to-right means ASCII letters and everything from U+00C0 up to just below U+0590;
// digits, spaces and punctuation are neither, so paragraph_rtl skips them.
bool is_ltr(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c < 0x0590); }

// A paragraph runs right to left when its first strong character does.
bool paragraph_rtl(std::u16string_view s) {
    // For "12 " followed by an Arabic word, the digits and space are skipped and the first Arabic
    // letter returns true; text with no strong character at all runs left to right.
    for (char16_t c : s) {
        if (is_rtl(c)) return true;
        if (is_ltr(c)) return false;
    }
    return false;
}

// Each CR LF pair, and a lone CR or LF, ends a paragraph.
std::vector<std::u16string> paragraphs(const std::u16string& s) {
    // Starts with one empty paragraph, so an empty string gives one empty paragraph and a trailing
    // newline gives an empty last one: "a\r\nb\n" yields "a", "b", "".
    std::vector<std::u16string> out(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            // Swallows the LF of a CR LF pair so the pair ends only one paragraph.
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            out.emplace_back();
        } else {
            out.back() += s[i];
        }
    }
    return out;
}

// Compares a UTF-16 face name with a wide one unit by unit through towlower; the lengths must
// match exactly.
bool same_face(const std::u16string& a, const wchar_t* b) {
    std::size_t n = std::wcslen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

// The Arabic faces that come with Windows; where the system has none of
// them, a face the program registered itself stands in (as on Linux, where
// the nearest installed Naskh face does).
bool windows_arabic_face(const std::string& face) {
    std::u16string f = to_utf16(face);
    // The requested face, converted to UTF-16, is matched against these four names regardless of
    // case.
    for (const wchar_t* known : {L"Simplified Arabic", L"Traditional Arabic", L"Arabic Typesetting", L"Simplified Arabic Fixed"})
        if (same_face(f, known)) return true;
    return false;
}

// Reads the English family name from a font file's name table. The blob is read-only over bytes
// without copying, so bytes must outlive the face, which is destroyed before returning.
std::u16string family_of(const std::vector<char>& bytes) {
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    std::string name(256, '\0');
    unsigned len = static_cast<unsigned>(name.size());
    // The buffer offers 256 bytes; len comes back as the length written, and the resize trims the
    // string to it.
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", -1), &len, name.data());
    name.resize(len);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return to_utf16(name);
}

}  // namespace

// One memory device context compatible with the screen is kept for selecting fonts and reading
// their data in make_font.
TextEngine::TextEngine() : dc_(CreateCompatibleDC(nullptr)) {}

TextEngine::~TextEngine() {
    drop_fonts();
    DeleteDC(dc_);
}

// Layouts are cleared first because each holds a pointer into fonts_; then each Font's cairo face,
// HarfBuzz font and GDI font are released.
void TextEngine::drop_fonts() {
    layouts_.clear();
    for (Font& f : fonts_) {
        cairo_font_face_destroy(f.face);
        hb_font_destroy(f.hb);
        DeleteObject(f.hfont);
    }
    fonts_.clear();
}

// Builds a Font in three steps: ask GDI for the face by name, read back the bytes of whichever
// face GDI really selected, and build the HarfBuzz font and metrics from those bytes. Shaping then
// measures the same font that cairo draws with.
TextEngine::Font TextEngine::make_font(const FontSpec& spec) {
    Font f;
    f.spec = spec;
    // For example 9 points gives 12 pixels, so lfHeight below becomes -12.
    f.em_px = pixel_size(spec.size_pt);
    std::u16string face = to_utf16(spec.face.empty() ? "Tahoma" : spec.face);
    auto create = [&](const std::u16string& name) {
        LOGFONTW lf{};
        // A negative height asks GDI for that character (em) height rather than a cell height.
        lf.lfHeight = -static_cast<LONG>(std::lround(f.em_px));
        lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = spec.italic;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = ANTIALIASED_QUALITY;
        // Copies at most LF_FACESIZE-1 units; lf was zeroed, so the name stays terminated.
        std::wcsncpy(lf.lfFaceName, reinterpret_cast<const wchar_t*>(name.c_str()), LF_FACESIZE - 1);
        return CreateFontIndirectW(&lf);
    };
    f.hfont = create(face);
    HGDIOBJ old = SelectObject(dc_, f.hfont);
    wchar_t got[LF_FACESIZE] = {};
    // GetTextFaceW reports the face GDI actually selected, which differs from the request when
    // that face is not installed.
    GetTextFaceW(dc_, LF_FACESIZE, got);
    // The font is recreated with the first registered family only when a listed Windows Arabic
    // face was requested, GDI substituted another, and add_font_file has registered at least one
    // family.
    if (!same_face(face, got) && windows_arabic_face(spec.face) && !added_families_.empty()) {
        SelectObject(dc_, old);
        DeleteObject(f.hfont);
        f.hfont = create(added_families_.front());
        old = SelectObject(dc_, f.hfont);
    }
    // The font's own bytes, whole (a collection is read from its start).
    std::vector<char> bytes;
    DWORD table = 0;
    // Table 0 asks for the whole font file; when that fails the collection tag is tried. Each read
    // is sized first with a null buffer.
    DWORD size = GetFontData(dc_, 0, 0, nullptr, 0);
    if (size == GDI_ERROR) {
        table = 0x66637474;  // 'ttcf'
        size = GetFontData(dc_, table, 0, nullptr, 0);
    }
    // bytes stays empty when both reads fail; the line_height check below covers a face without
    // usable extents.
    if (size != GDI_ERROR && size > 0) {
        bytes.resize(size);
        GetFontData(dc_, table, 0, bytes.data(), size);
    }
    SelectObject(dc_, old);

    // DUPLICATE copies the bytes into the blob, so the local vector may go away. hb_font_create
    // holds its own reference to the face, so releasing face and blob here leaves f.hb usable.
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    f.hb = hb_font_create(hb_face);
    // The max with 1 keeps the scale division below from dividing by zero.
    unsigned upem = std::max(1u, hb_face_get_upem(hb_face));
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
    // Font units to pixels: a 2048-unit em at 12 pixels gives a scale of 12/2048, about 0.00586.
    f.scale = f.em_px / upem;
    hb_font_extents_t ext{};
    hb_font_get_h_extents(f.hb, &ext);
    f.ascent = ext.ascender * f.scale;
    // The descender is negative, so the difference is ascent plus descent.
    f.line_height = (ext.ascender - ext.descender) * f.scale;
    if (f.line_height <= 0) {
        // Fallback metrics: ascent 0.9 em and line height 1.2 em, that is 10.8 and 14.4 pixels for
        // a 12-pixel em.
        f.ascent = f.em_px * 0.9;
        f.line_height = f.em_px * 1.2;
    }
    // The cairo face draws through the same GDI font the bytes were read from.
    f.face = cairo_win32_font_face_create_for_hfont(f.hfont);
    return f;
}

// Linear search by FontSpec equality; a new spec is built once and kept until drop_fonts.
TextEngine::Font& TextEngine::font_for(const FontSpec& spec) {
    for (Font& f : fonts_)
        if (f.spec == spec) return f;
    fonts_.push_back(make_font(spec));
    return fonts_.back();
}

// Shapes one line into positioned glyphs. Uniscribe splits the text into runs of one bidi level,
// and ScriptLayout gives their order from left to right. Each run is then shaped by HarfBuzz in
// that order while a single pen advances rightward. A glyph's y is the negated HarfBuzz offset
// because cairo's y grows downward.
TextEngine::Line TextEngine::shape(const Font& font, std::u16string_view text) {
    Line line;
    if (text.empty()) return line;
    const int len = static_cast<int>(text.size());
    const auto* wtext = reinterpret_cast<const WCHAR*>(text.data());
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = paragraph_rtl(text) ? 1 : 0;
    // ScriptItemize fills one item past the last for its end position; len+2 entries cover one
    // item per unit plus that marker, and cMaxItems is passed as len+1.
    std::vector<SCRIPT_ITEM> items(static_cast<std::size_t>(len) + 2);
    int count = 0;
    // On failure the whole text becomes one item at the paragraph's level, ending at len.
    if (ScriptItemize(wtext, len, len + 1, &control, &state, items.data(), &count) != S_OK || count < 1) {
        count = 1;
        items[0].iCharPos = 0;
        items[0].a.s.uBidiLevel = state.uBidiLevel;
        items[1].iCharPos = len;
    }
    std::vector<BYTE> levels(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) levels[i] = static_cast<BYTE>(items[i].a.s.uBidiLevel);
    std::vector<int> visual(static_cast<std::size_t>(count));
    // visual[v] is the logical index of the run drawn v-th from the left.
    ScriptLayout(count, levels.data(), visual.data(), nullptr);

    double pen = 0;
    hb_buffer_t* buf = hb_buffer_create();
    for (int v = 0; v < count; ++v) {
        const int i = visual[v];
        const int start = items[i].iCharPos, end = items[i + 1].iCharPos;
        hb_buffer_clear_contents(buf);
        // The whole text is given as context, but only the run's units are added, so shaping at
        // run edges can see the neighbouring characters.
        hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), len, static_cast<unsigned>(start), end - start);
        // Odd levels run right to left; HarfBuzz then returns those glyphs in visual order, so the
        // pen can still advance left to right.
        hb_buffer_set_direction(buf, (levels[i] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in script and language from the text, keeping the direction set above.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font.hb, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
        for (unsigned g = 0; g < n; ++g) {
            line.glyphs.push_back({info[g].codepoint, pen + pos[g].x_offset * font.scale, -pos[g].y_offset * font.scale});
            pen += pos[g].x_advance * font.scale;
        }
    }
    hb_buffer_destroy(buf);
    // The width is the sum of every advance across all runs.
    line.width = pen;
    return line;
}

// Without a positive wrap width the paragraph is one line. Otherwise each line grows a word at a
// time, reshaping from start to each following space until the text exceeds wrap_width; the first
// word is kept even when it alone is too wide. With width 80 and prefixes "w1", "w1 w2", "w1 w2
// w3" measuring 40, 74 and 128, the lines are "w1 w2" and "w3".
std::vector<TextEngine::Line> TextEngine::break_paragraph(const Font& font, std::u16string_view para, int wrap_width) {
    std::vector<Line> out;
    if (wrap_width <= 0) {
        out.push_back(shape(font, para));
        return out;
    }
    // Greedy: as many whole words as fit; a line holds at least one word.
    std::size_t start = 0;
    // The comparison is <= so that an empty paragraph still yields one empty line.
    while (start <= para.size()) {
        std::size_t best = std::u16string_view::npos;
        Line best_line;
        std::size_t search = start;
        for (;;) {
            std::size_t end = para.find(u' ', search);
            std::size_t stop = end == std::u16string_view::npos ? para.size() : end;
            Line candidate = shape(font, para.substr(start, stop - start));
            if (best != std::u16string_view::npos && candidate.width > wrap_width) break;
            best = stop;
            best_line = std::move(candidate);
            if (end == std::u16string_view::npos) break;
            search = end + 1;
        }
        out.push_back(std::move(best_line));
        // best reached the end of the paragraph, so no text is left to place.
        if (best >= para.size()) break;
        // Steps past the breaking space; the loop below skips any further spaces, so a run of
        // spaces never starts the next line.
        start = best + 1;
        while (start < para.size() && para[start] == u' ') ++start;
    }
    return out;
}

// Returns the cached layout for the same wrap width, font spec and exact text, refreshing its
// last_use. Otherwise it evicts the least recently used entry once 32 are held and builds a new
// layout.
const TextEngine::Layout& TextEngine::layout_for(const TextBlock& text, int wrap_width) {
    // tick_ counts uses, so the entry with the smallest last_use is the least recently used.
    ++tick_;
    for (Layout& l : layouts_) {
        if (l.wrap_width == wrap_width && l.font == text.font && l.utf8 == text.utf8) {
            l.last_use = tick_;
            return l;
        }
    }
    if (layouts_.size() >= kCachedLayouts) {
        auto oldest = std::min_element(layouts_.begin(), layouts_.end(),
                                       [](const Layout& a, const Layout& b) { return a.last_use < b.last_use; });
        layouts_.erase(oldest);
    }
    Layout l;
    l.utf8 = text.utf8;
    l.font = text.font;
    l.wrap_width = wrap_width;
    l.last_use = tick_;
    const Font& font = font_for(text.font);
    l.used = &font;
    // Each paragraph adds its lines in order, so a blank paragraph still takes one line of height.
    for (const std::u16string& para : paragraphs(to_utf16(text.utf8))) {
        for (Line& line : break_paragraph(font, para, wrap_width)) l.lines.push_back(std::move(line));
    }
    layouts_.push_back(std::move(l));
    return layouts_.back();
}

// Draws nothing for an empty box or empty text. Wrapped text is laid out at the box width, and
// unwrapped text at width 0. Drawing is clipped to the box inside a save and restore pair, so the
// clip, source and font settings do not carry over to the caller.
void TextEngine::draw(cairo_t* cr, const TextBlock& text, const PixelRect& box) {
    if (box.empty() || text.utf8.empty()) return;
    const Layout& layout = layout_for(text, text.wrap ? box.w : 0);
    const Font& font = *layout.used;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    cairo::set_source(cr, text.color);
    cairo_set_font_face(cr, font.face);
    cairo_set_font_size(cr, font.em_px);
    std::vector<cairo_glyph_t> placed;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        // Each line is placed by the label's alignment, whatever direction it runs in.
        double left = box.x;
        // Center rounds half the spare width: for a box of 100 and a line of 41, floor(29.5 + 0.5)
        // adds 30.
        if (text.align == TextAlign::Center) left += std::floor((box.w - line.width) / 2.0 + 0.5);
        if (text.align == TextAlign::Right) left += std::floor(box.w - line.width + 0.5);
        // Line i's baseline is the ascent plus i line heights, rounded to a whole pixel.
        double baseline = box.y + std::round(font.ascent + static_cast<double>(i) * font.line_height);
        // Copies the glyphs, so the cached layout keeps positions relative to its line.
        placed.assign(line.glyphs.begin(), line.glyphs.end());
        for (cairo_glyph_t& g : placed) {
            g.x += left;
            g.y += baseline;
        }
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
        if (text.font.underline && line.width > 0) {
            // The underline is em/14 thick, at least 1 pixel, and sits em/8 below the baseline; a
            // 12-pixel em gives 1 pixel, 2 pixels down.
            double thickness = std::max(1.0, std::round(font.em_px / 14.0));
            cairo_rectangle(cr, left, baseline + std::round(font.em_px / 8.0), line.width, thickness);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Width is the widest line and height the line count times the line height, each rounded up; it
// shares draw's cache, so measuring at the drawing width builds the layout only once.
PixelSize TextEngine::measure(const TextBlock& text, int wrap_width) {
    const Layout& layout = layout_for(text, wrap_width);
    double width = 0;
    for (const Line& line : layout.lines) width = std::max(width, line.width);
    double height = static_cast<double>(layout.lines.size()) * layout.used->line_height;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

int TextEngine::add_font_file(const std::string& path) {
    if (path.empty()) return 0;
    std::u16string wide = to_utf16(path);
    wchar_t full[MAX_PATH * 4] = {};
    // GDI is given the absolute form of the path.
    if (!GetFullPathNameW(reinterpret_cast<const wchar_t*>(wide.c_str()), MAX_PATH * 4, full, nullptr)) return 0;
    int added = AddFontResourceW(full);
    if (added <= 0) return 0;
    // Remember the family, so that it can stand in for a missing Arabic face.
    HANDLE file = CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        // Files of 64 MiB or more are not read for their family name, but the font stays
        // registered.
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
            std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
            DWORD read = 0;
            if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()) {
                std::u16string family = family_of(bytes);
                if (!family.empty()) added_families_.push_back(family);
            }
        }
        CloseHandle(file);
    }
    // Fonts already chosen may have been stand-ins for the new one.
    drop_fonts();
    return added;
}

}  // namespace tavrin::platform::win32
