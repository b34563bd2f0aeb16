#pragma once
// Writes the bitmap, font and text tags of SWF files, for test fixtures
// and the fuzzer's seeds.
#include <cstdint>
#include <string>
#include <vector>

#include "parser/types.h"
#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

// Pixels are straight (not premultiplied) RGBA, row by row.
struct Picture final {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
};

// DefineBitsLossless (no alpha) or DefineBitsLossless2, 32-bit format.
std::vector<std::uint8_t> define_bits_lossless(std::uint16_t id, const Picture& p, bool alpha);
// DefineBitsLossless2 with a colour table (format 3).
std::vector<std::uint8_t> define_bits_lossless_palette(std::uint16_t id, const Picture& p);

// The picture's colours multiplied by its alpha, alpha kept.
Picture premultiplied(Picture p);

// JPEG data of a picture (alpha dropped); empty in a build without libjpeg.
std::vector<std::uint8_t> encode_jpeg(const Picture& p, int quality);
// A JPEG stream split into its tables (for JPEGTables) and the image
// without them (for DefineBits).
struct SplitJpeg final {
    std::vector<std::uint8_t> tables, image;
};
SplitJpeg split_jpeg(const std::vector<std::uint8_t>& jpeg);

std::vector<std::uint8_t> jpeg_tables(const std::vector<std::uint8_t>& tables);
std::vector<std::uint8_t> define_bits(std::uint16_t id, const std::vector<std::uint8_t>& image);
std::vector<std::uint8_t> define_bits_jpeg2(std::uint16_t id, const std::vector<std::uint8_t>& jpeg);
// DefineBitsJPEG3: the picture's alpha goes beside the JPEG data, whose
// colours must already be multiplied by it (see premultiplied()).
std::vector<std::uint8_t> define_bits_jpeg3(std::uint16_t id, const std::vector<std::uint8_t>& jpeg, const Picture& p);

// A bitmap fill: `m` maps bitmap pixels into the shape (20 units a pixel
// for a bitmap at its own size).
FillStyle bitmap_fill(std::uint16_t bitmap_id, const Matrix& m, bool repeat, bool smooth);

// A font of outlines drawn in an EM square of 1024 units (y down, the
// baseline at 0), written as DefineFont2, DefineFont3 (coordinates times
// 20) or DefineFont with a DefineFontInfo. Glyphs without outlines make a
// device font.
class FontWriter final {
public:
    FontWriter(std::uint16_t id, std::string name) : id_(id), name_(std::move(name)) {}
    void add(std::uint16_t code, const ShapeWriter& outline, double advance);
    void add_code(std::uint16_t code, double advance);  // no outline
    void metrics(double ascent, double descent) {
        ascent_ = ascent;
        descent_ = descent;
    }
    // A kerning pair: `adjust` EM units added between `left` and `right`.
    void kern(std::uint16_t left, std::uint16_t right, double adjust) { kerning_.push_back({left, right, adjust}); }
    std::vector<std::uint8_t> define_font2(int version = 2) const;
    std::vector<std::vector<std::uint8_t>> define_font1() const;  // DefineFont, DefineFontInfo

private:
    std::uint16_t id_;
    std::string name_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::vector<std::uint8_t>> glyphs_;
    std::vector<double> advances_;
    struct Pair final {
        std::uint16_t left, right;
        double adjust;
    };
    std::vector<Pair> kerning_;
    double ascent_ = 900, descent_ = 200;
    bool outlines_ = false;
};

// DefineText (version 1) or DefineText2 with the given records.
std::vector<std::uint8_t> define_text(std::uint16_t id, const Rect& bounds, const Matrix& m,
                                      const std::vector<TextRecord>& records, int version = 2);
std::vector<std::uint8_t> define_edit_text(const EditText& t);

}  // namespace tavrin::swf::writer
