/*
 * Decodes font and text tags into `Font`, `StaticText` and `EditText` values. `parse_define_font`
 * reads the font id, then takes one of two paths. DefineFont (1) has only an offset table and
 * glyphs. Later versions add a name, flags, codes and optional layout. Every glyph goes through
 * `parse_glyph_shape` and is charged to the caller's shared record budget. `apply_font_info`
 * overwrites the name, style and codes of a font that is already parsed, because it reads one code
 * per existing glyph. Both code paths end in `index_codes`, which rebuilds `glyph_of_code`.
 * `parse_define_text` carries font, colour, position and height from one text record to the next.
 */
#include "parser/text_parser.h"

#include <algorithm>

#include "parser/reader.h"
#include "parser/records.h"
#include "parser/shape_parser.h"

namespace tavrin::swf {
namespace {

// Maps each code to its glyph index, pairing entries only up to the shorter of `codes` and
// `glyphs`. `emplace` keeps the first entry for a repeated code, so the lowest glyph index wins.
void index_codes(Font& font) {
    font.glyph_of_code.clear();
    for (std::size_t i = 0; i < font.codes.size() && i < font.glyphs.size(); ++i)
        font.glyph_of_code.emplace(font.codes[i], static_cast<std::uint32_t>(i));
}

// Glyph i runs from its offset to the next one (or to `end`); offsets
// count from the start of the offset table.
tavrin::Expected<bool> read_glyphs(std::span<const std::uint8_t> table, const std::vector<std::size_t>& offsets,
                                   std::size_t end, const Limits& limits, std::size_t& budget, Font& font) {
    // On a bad range or a glyph error it returns early, and the glyphs already pushed stay in
    // `font.glyphs`.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // For example, offsets {4, 10} with `end` 30 give glyph 0 bytes 4..10 and glyph 1 bytes
        // 10..30. Offsets that go backwards are rejected by the next check.
        std::size_t from = offsets[i], to = i + 1 < offsets.size() ? offsets[i + 1] : end;
        if (from > to || to > table.size())
            return tavrin::Error{"glyph " + std::to_string(i) + " lies outside the font"};
        auto g = parse_glyph_shape(table.subspan(from, to - from), limits, budget);
        if (!g) return g.error();
        font.glyphs.push_back(std::move(g.value()));
    }
    return true;
}

tavrin::Expected<std::shared_ptr<Font>> parse_font1(Reader& r, const Limits& limits, std::size_t& budget,
                                                    std::shared_ptr<Font> font) {
    // The offsets and glyph bytes are all positions within `table`.
    auto table = r.rest();
    if (table.empty()) return font;  // no glyphs: a device font
    // The first offset points just past the offset table, so it also gives the table's size at 2
    // bytes per entry. For example, a first offset of 6 means 3 glyphs, and glyph 0 starts at byte
    // 6.
    std::size_t first = r.u16();
    std::size_t n = first / 2;
    // A first offset of 0 or 1 gives no glyphs, and the font is returned with none.
    if (n == 0) return font;
    // This checks the whole offset table against the data before the remaining offsets are read.
    if (r.failed() || n * 2 > table.size()) return tavrin::Error{"DefineFont: offset table exceeds the data"};
    std::vector<std::size_t> offsets{first};
    for (std::size_t i = 1; i < n; ++i) offsets.push_back(r.u16());
    // With no code table in this version, the last glyph runs to the end of the data.
    auto ok = read_glyphs(table, offsets, table.size(), limits, budget, *font);
    if (!ok) return ok.error();
    return font;
}

// Fills the ascent, descent, leading, advances and kerning from `r`, and stops quietly on
// truncation. `n` must be the glyph count, because advances and bounds come one per glyph.
void read_layout(Reader& r, std::size_t n, bool wide_codes, Font& font) {
    font.ascent = r.u16();
    font.descent = r.u16();
    font.leading = r.s16();
    // Advances are unsigned: a glyph may advance more than half the 16 bits.
    for (std::size_t i = 0; i < n && !r.failed(); ++i) font.advances.push_back(r.u16());
    // On truncation `advances` is cleared, so it holds either all `n` entries or none, and never a
    // partial list.
    if (r.failed()) {
        font.advances.clear();
        return;
    }
    for (std::size_t i = 0; i < n && !r.failed(); ++i) read_rect(r);  // glyph bounds: unused
    std::size_t pairs = r.u16();
    for (std::size_t i = 0; i < pairs && !r.failed(); ++i) {
        // Each code is 16 bits when `wide_codes` is set, otherwise 8.
        std::uint32_t left = wide_codes ? r.u16() : r.u8();
        std::uint32_t right = wide_codes ? r.u16() : r.u8();
        std::int16_t adjust = r.s16();
        // The key layout is the same one `Font::kern` searches for. For example, left 0x41 and
        // right 0x56 give 0x00410056. A pair cut off by truncation is not added.
        if (!r.failed()) font.kerning.emplace_back(left << 16 | right, adjust);
    }
    // The first pair given for two codes counts.
    std::stable_sort(font.kerning.begin(), font.kerning.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

tavrin::Expected<std::shared_ptr<Font>> parse_font2(Reader& r, const Limits& limits, std::size_t& budget,
                                                    std::shared_ptr<Font> font) {
    // Flag bits used here: 0x01 bold, 0x02 italic, 0x04 wide codes, 0x08 wide offsets, 0x80 layout
    // present.
    std::uint8_t flags = r.u8();
    r.u8();  // language
    std::size_t name_len = r.u8();
    auto name = r.bytes(name_len);
    font.get()->name.assign(name.begin(), name.end());
    while (!font->name.empty() && font->name.back() == '\0') font->name.pop_back();
    font->bold = flags & 0x01;
    font->italic = flags & 0x02;
    bool wide_offsets = flags & 0x08, wide_codes = flags & 0x04;
    std::size_t n = r.u16();
    // This covers the fixed header, the name included, before any of the variable tables are read.
    if (r.failed()) return tavrin::Error{"DefineFont" + std::to_string(font->version) + " is truncated"};
    // The glyph offsets and the code table offset count from the start of `table`.
    auto table = r.rest();
    // This checks the glyph offsets alone against the data before the loop reads them.
    if (n * (wide_offsets ? 4 : 2) > table.size()) return tavrin::Error{"font glyph count exceeds the data"};
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < n; ++i) offsets.push_back(wide_offsets ? r.u32() : r.u16());
    // A font with no glyphs and nothing after its count gets code offset 0, which avoids a failed
    // read.
    std::size_t code_offset = n == 0 && r.remaining() == 0 ? 0 : (wide_offsets ? r.u32() : r.u16());
    // `code_offset` also ends the last glyph in `read_glyphs`, so it must lie within the table.
    if (r.failed() || code_offset > table.size()) return tavrin::Error{"font code table lies outside the data"};
    auto ok = read_glyphs(table, offsets, code_offset, limits, budget, *font);
    if (!ok) return ok.error();
    // The codes are read with a separate reader starting at the code offset. The layout block
    // follows the codes in that same reader.
    Reader codes(table.subspan(code_offset));
    for (std::size_t i = 0; i < n; ++i) font->codes.push_back(wide_codes ? codes.u16() : codes.u8());
    // Truncated codes become all zero, so `codes` still has one entry per glyph.
    if (codes.failed()) font->codes.assign(n, 0);
    if (flags & 0x80) read_layout(codes, n, wide_codes, *font);
    index_codes(*font);
    return font;
}

}  // namespace

// Codes wider than 16 bits cannot form a key and get no kerning.
double Font::kern(std::uint32_t left, std::uint32_t right) const {
    if (left > 0xFFFF || right > 0xFFFF) return 0;
    std::uint32_t key = left << 16 | right;
    // This binary search needs `kerning` sorted by key, which `read_layout` ensures. Among equal
    // keys it finds the first, which is the pair given first in the file.
    auto it = std::lower_bound(kerning.begin(), kerning.end(), key,
                               [](const auto& pair, std::uint32_t k) { return pair.first < k; });
    return it != kerning.end() && it->first == key ? it->second : 0;
}

tavrin::Expected<std::shared_ptr<Font>> parse_define_font(std::span<const std::uint8_t> body, int version,
                                                          const Limits& limits, std::size_t& record_budget) {
    Reader r(body);
    auto font = std::make_shared<Font>();
    font->version = version;
    font->id = r.u16();
    if (r.failed()) return tavrin::Error{"DefineFont is truncated"};
    // Every version other than 1 takes the DefineFont2 layout.
    return version == 1 ? parse_font1(r, limits, record_budget, std::move(font))
                        : parse_font2(r, limits, record_budget, std::move(font));
}

// Reads only the id, so the caller can find the matching `Font` before calling `apply_font_info`.
tavrin::Expected<std::uint16_t> font_info_id(std::span<const std::uint8_t> body) {
    Reader r(body);
    std::uint16_t id = r.u16();
    if (r.failed()) return tavrin::Error{"DefineFontInfo is truncated"};
    return id;
}

void apply_font_info(std::span<const std::uint8_t> body, int version, Font& font) {
    Reader r(body);
    // Skips the font id, which `font_info_id` already returned.
    r.u16();
    auto name = r.bytes(r.u8());
    std::uint8_t flags = r.u8();
    if (version == 2) r.u8();  // language
    // A truncated header leaves the font unchanged.
    if (r.failed()) return;
    font.name.assign(name.begin(), name.end());
    while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
    // These bits differ from DefineFont2: 0x01 wide codes, 0x02 bold, 0x04 italic.
    font.bold = flags & 0x02;
    font.italic = flags & 0x04;
    bool wide = flags & 0x01;
    std::vector<std::uint16_t> codes;
    // One code is read for each glyph already in the font, so the DefineFont for this id must be
    // parsed first.
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) codes.push_back(wide ? r.u16() : r.u8());
    // A truncated code table keeps the old codes, though the name and style above are already
    // replaced.
    if (!r.failed()) font.codes = std::move(codes);
    index_codes(font);
}

tavrin::Expected<std::shared_ptr<const StaticText>> parse_define_text(std::span<const std::uint8_t> body, int version) {
    Reader r(body);
    auto text = std::make_shared<StaticText>();
    text->id = r.u16();
    text->bounds = read_rect(r);
    text->matrix = read_matrix(r);
    // These are the bit widths of each glyph index and advance. A width over 32 cannot be read
    // into the fields, so the tag is rejected.
    unsigned glyph_bits = r.u8(), advance_bits = r.u8();
    if (r.failed() || glyph_bits > 32 || advance_bits > 32) return tavrin::Error{"DefineText is truncated"};
    // Fields a record does not set carry over from earlier records.
    TextRecord state;
    for (;;) {
        std::uint8_t flags = r.u8();
        if (r.failed() || flags == 0) break;  // a missing end byte is tolerated
        // Flag 0x08 brings both a font id and a height, and they are read at different places in
        // the record.
        if (flags & 0x08) state.font_id = r.u16();
        if (flags & 0x04) state.color = version >= 2 ? read_rgba(r) : read_rgb(r);
        if (flags & 0x01) state.x = r.s16();
        if (flags & 0x02) state.y = r.s16();
        if (flags & 0x08) state.height = r.u16();
        std::size_t n = r.u8();
        // Each record gets a copy of the current state, with its own glyph list.
        TextRecord rec = state;
        rec.glyphs.clear();
        for (std::size_t i = 0; i < n && !r.failed(); ++i) {
            TextGlyph g;
            g.index = r.ubits(glyph_bits);
            g.advance = r.sbits(advance_bits);
            rec.glyphs.push_back(g);
            // The pen moves by each advance, so a following record without an x starts where this
            // one ended. For example, x 100 with advances 200 and 150 leaves x at 450.
            state.x += g.advance;
        }
        // Glyph entries are bit-packed, and the next record starts on a byte boundary.
        r.align();
        // A record that is only partly read is dropped, along with all that follow it.
        if (r.failed()) break;
        text->records.push_back(std::move(rec));
    }
    // Truncated text is not an error; the records read so far are kept.
    return std::shared_ptr<const StaticText>(std::move(text));
}

tavrin::Expected<std::shared_ptr<const EditText>> parse_define_edit_text(std::span<const std::uint8_t> body) {
    Reader r(body);
    auto t = std::make_shared<EditText>();
    t->id = r.u16();
    t->bounds = read_rect(r);
    std::uint8_t f1 = r.u8(), f2 = r.u8();
    // The optional fields below follow in the order these flags are tested.
    bool has_text = f1 & 0x80, has_color = f1 & 0x04, has_max = f1 & 0x02, has_font = f1 & 0x01;
    bool has_class = f2 & 0x80, has_layout = f2 & 0x20;
    t->word_wrap = f1 & 0x40;
    t->multiline = f1 & 0x20;
    t->password = f1 & 0x10;
    t->border = f2 & 0x08;
    // The file has no separate background flag, so a border also turns on the default background.
    t->background = t->border;
    t->html = f2 & 0x02;
    t->use_outlines = f2 & 0x01;
    if (has_font) t->font_id = r.u16();
    // The class name is read only to skip past it.
    if (has_class) r.cstring();
    if (has_font || has_class) t->height = r.u16();
    if (has_color) t->color = read_rgba(r);
    if (has_max) t->max_length = r.u16();
    if (has_layout) {
        unsigned a = r.u8();
        // Values 1, 2 and 3 select right, center and justify. Any other value, 0 included, gives
        // left.
        t->align = a == 1 ? Align::right : a == 2 ? Align::center : a == 3 ? Align::justify : Align::left;
        t->left_margin = r.u16();
        t->right_margin = r.u16();
        t->indent = r.s16();
        t->leading = r.s16();
    }
    // The variable name is always present, even when it is empty.
    t->variable = r.cstring();
    if (has_text) t->text = r.cstring();
    // Reads past the end are not checked one by one. A truncated tag is reported once, after every
    // field has been tried.
    if (r.failed()) return tavrin::Error{"DefineEditText " + std::to_string(t->id) + " is truncated"};
    return std::shared_ptr<const EditText>(std::move(t));
}

}  // namespace tavrin::swf
