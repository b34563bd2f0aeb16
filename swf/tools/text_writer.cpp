// Font and text tags of the writer (declared in media_writer.h).
#include <cmath>

#include "tools/media_writer.h"

namespace tavrin::swf::writer {

// The three vectors stay parallel by index. Setting outlines_ makes define_font2 and define_font1
// write glyph, code and advance tables for every entry, including ones added by add_code.
void FontWriter::add(std::uint16_t code, const ShapeWriter& outline, double advance) {
    codes_.push_back(code);
    glyphs_.push_back(outline.glyph());
    advances_.push_back(advance);
    outlines_ = true;
}

// Leaves outlines_ unset: a font built only from codes writes zero glyphs, codes and advances.
void FontWriter::add_code(std::uint16_t code, double advance) {
    codes_.push_back(code);
    glyphs_.push_back({});
    advances_.push_back(advance);
}

// DefineFont3 outlines are 20 times finer: the caller draws them at that
// scale, and the metrics are scaled here.
std::vector<std::uint8_t> FontWriter::define_font2(int version) const {
    const double k = version >= 3 ? 20 : 1;
    // With no outlines, every per-glyph table below is empty and only the name, metrics and
    // kerning remain.
    const std::size_t n = outlines_ ? glyphs_.size() : 0;
    BitWriter w;
    w.u16(id_);
    w.u8(0x80 | 0x08 | 0x04);  // layout, wide offsets, wide codes
    w.u8(0);
    // The name length is one byte, so the name must stay under 256 bytes.
    w.u8(static_cast<std::uint8_t>(name_.size()));
    w.bytes(std::vector<std::uint8_t>(name_.begin(), name_.end()));
    w.u16(static_cast<std::uint16_t>(n));
    // Offsets count from the start of the offset table: n 32-bit entries plus the code-table
    // offset. For example, 12 glyphs put the first glyph at 52.
    std::uint32_t offset = static_cast<std::uint32_t>(4 * n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        w.u32(offset);
        offset += static_cast<std::uint32_t>(glyphs_[i].size());
    }
    // After the loop, offset points past the last glyph, which is where the code table begins.
    w.u32(offset);  // code table
    for (std::size_t i = 0; i < n; ++i) w.bytes(glyphs_[i]);
    for (std::size_t i = 0; i < n; ++i) w.u16(codes_[i]);
    w.u16(static_cast<std::uint16_t>(std::lround(ascent_ * k)));
    w.u16(static_cast<std::uint16_t>(std::lround(descent_ * k)));
    w.u16(0);
    for (std::size_t i = 0; i < n; ++i) w.u16(static_cast<std::uint16_t>(std::lround(advances_[i] * k)));
    // One empty bounds rectangle per glyph fills the bounds table that the layout flag requires.
    for (std::size_t i = 0; i < n; ++i) w.rect({});
    w.u16(static_cast<std::uint16_t>(kerning_.size()));
    for (const Pair& p : kerning_) {
        w.u16(p.left);
        w.u16(p.right);
        // Going through int16 keeps the two's-complement bits, so -250 is written as 0xFF06.
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(p.adjust * k))));
    }
    return tag(version >= 3 ? TagCode::DefineFont3 : TagCode::DefineFont2, w.take());
}

// DefineFont carries only outlines, with 16-bit offsets from its table start (2n for the first
// one, 24 for 12 glyphs). The name and character codes go in a separate DefineFontInfo with the
// same id.
std::vector<std::vector<std::uint8_t>> FontWriter::define_font1() const {
    BitWriter f;
    f.u16(id_);
    const std::size_t n = outlines_ ? glyphs_.size() : 0;
    std::uint16_t offset = static_cast<std::uint16_t>(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        f.u16(offset);
        offset = static_cast<std::uint16_t>(offset + glyphs_[i].size());
    }
    for (std::size_t i = 0; i < n; ++i) f.bytes(glyphs_[i]);
    BitWriter info;
    info.u16(id_);
    info.u8(static_cast<std::uint8_t>(name_.size()));
    info.bytes(std::vector<std::uint8_t>(name_.begin(), name_.end()));
    info.u8(0x01);  // wide codes
    for (std::size_t i = 0; i < n; ++i) info.u16(codes_[i]);
    return {tag(TagCode::DefineFont, f.take()), tag(TagCode::DefineFontInfo, info.take())};
}

std::vector<std::uint8_t> define_text(std::uint16_t id, const Rect& bounds, const Matrix& m,
                                      const std::vector<TextRecord>& records, int version) {
    // Both widths are the widest any glyph needs across all records. An index is unsigned, so one
    // bit is dropped from its signed width. For example, index 11 takes 4 bits and advance 938
    // takes 11. The starting value of 1 covers texts with no glyphs.
    unsigned glyph_bits = 1, advance_bits = 1;
    for (const auto& r : records)
        for (const auto& g : r.glyphs) {
            glyph_bits = std::max(glyph_bits, signed_bits(g.index) - 1);
            advance_bits = std::max(advance_bits, signed_bits(g.advance));
        }
    BitWriter w;
    w.u16(id);
    w.rect(bounds);
    w.matrix(m);
    w.u8(static_cast<std::uint8_t>(glyph_bits));
    w.u8(static_cast<std::uint8_t>(advance_bits));
    for (const auto& r : records) {
        // Every record sets its record-type bit and all four style fields (font, colour, y, x).
        // Each record therefore stands alone, and the fields follow in the order the format reads
        // them.
        w.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
        w.u16(r.font_id);
        // Only DefineText2 carries alpha, so a version-1 text loses the colour's alpha.
        if (version >= 2) w.rgba(r.color);
        else w.rgb(r.color);
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(r.x))));
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(r.y))));
        w.u16(static_cast<std::uint16_t>(std::lround(r.height)));
        // The count is one byte, so a record holds at most 255 glyphs.
        w.u8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (const auto& g : r.glyphs) {
            w.ubits(g.index, glyph_bits);
            w.sbits(g.advance, advance_bits);
        }
        // Glyph entries are bit-packed, so the next record must start on a byte boundary.
        w.align();
    }
    // A zero byte ends the list of records.
    w.u8(0);
    return tag(version >= 2 ? TagCode::DefineText2 : TagCode::DefineText, w.take());
}

std::vector<std::uint8_t> define_edit_text(const EditText& t) {
    BitWriter w;
    w.u16(t.id);
    w.rect(t.bounds);
    // A left-aligned field with zero margins, indent and leading writes no layout block.
    bool layout = t.align != Align::left || t.left_margin || t.right_margin || t.indent || t.leading;
    // Read-only (0x08) and has-colour (0x04) are always set, which is why the colour is written
    // unconditionally below. HasText follows from whether the text is empty, matching the write at
    // the end.
    w.u8(static_cast<std::uint8_t>((t.text.empty() ? 0 : 0x80) | (t.word_wrap ? 0x40 : 0) | (t.multiline ? 0x20 : 0) |
                                   (t.password ? 0x10 : 0) | 0x08 | 0x04 | (t.max_length ? 0x02 : 0) |
                                   (t.font_id ? 0x01 : 0)));
    w.u8(static_cast<std::uint8_t>((layout ? 0x20 : 0) | (t.border ? 0x08 : 0) | (t.html ? 0x02 : 0) |
                                   (t.use_outlines ? 0x01 : 0)));
    // A font id of 0 means no font, and then no height is written.
    if (t.font_id) {
        w.u16(t.font_id);
        w.u16(static_cast<std::uint16_t>(std::lround(t.height)));
    }
    w.rgba(t.color);
    if (t.max_length) w.u16(static_cast<std::uint16_t>(t.max_length));
    if (layout) {
        w.u8(static_cast<std::uint8_t>(t.align));
        w.u16(static_cast<std::uint16_t>(std::lround(t.left_margin)));
        w.u16(static_cast<std::uint16_t>(std::lround(t.right_margin)));
        w.u16(static_cast<std::uint16_t>(std::lround(t.indent)));
        w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(t.leading))));
    }
    // The variable name is always written, as a single zero byte when empty. The initial text is
    // written only when the HasText flag was set.
    w.cstring(t.variable);
    if (!t.text.empty()) w.cstring(t.text);
    return tag(TagCode::DefineEditText, w.take());
}

}  // namespace tavrin::swf::writer
