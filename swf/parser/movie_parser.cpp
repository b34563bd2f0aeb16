#include "parser/movie_parser.h"

#include <algorithm>

#include "parser/bitmap_parser.h"
#include "parser/button_parser.h"
#include "parser/codes.h"
#include "parser/morph_parser.h"
#include "parser/place_parser.h"
#include "parser/reader.h"
#include "parser/records.h"
#include "parser/shape_parser.h"
#include "parser/text_parser.h"

namespace tavrin::swf {
namespace {

struct Tag final {
    TagCode code = TagCode::End;
    std::span<const std::uint8_t> body;
    std::size_t offset = 0;
};

class MovieParser final {
public:
    MovieParser(const Limits& limits)
        : limits_(limits), record_budget_(limits.max_shape_records), pixel_budget_(limits.max_bitmap_pixels) {}
    tavrin::Expected<Movie> parse(std::span<const std::uint8_t> file);

private:
    tavrin::Expected<bool> next_tag(Reader& r, Tag& tag);
    tavrin::Expected<Timeline> parse_timeline(Reader& r, bool is_root);
    tavrin::Expected<bool> control_tag(const Tag& tag, Frame& frame);
    tavrin::Expected<bool> define_tag(const Tag& tag);
    tavrin::Expected<bool> define_sprite(const Tag& tag);
    bool define_bitmap(const Tag& tag);
    tavrin::Expected<bool> define_text(const Tag& tag);
    std::shared_ptr<const Bitmap> bitmap(std::uint16_t id) const;
    static tavrin::Error at(const Tag& tag, const std::string& what) {
        return tavrin::Error{"tag " + std::to_string(to_underlying(tag.code)) + " at byte " +
                             std::to_string(tag.offset) + ": " + what};
    }

    const Limits& limits_;
    std::size_t record_budget_;
    std::size_t pixel_budget_;
    std::vector<std::uint8_t> jpeg_tables_;
    std::map<std::uint16_t, std::shared_ptr<Font>> fonts_;  // still open to DefineFontInfo
    std::size_t tag_count_ = 0;
    std::size_t base_ = 0;  // offset of the tag stream in the file, for messages
    Movie movie_;
};

// A file cut short, or whose last tag claims more bytes than it holds,
// plays what it has, as other players do: the stream ends before the tag
// that runs past its end, and that tag is dropped.
tavrin::Expected<bool> MovieParser::next_tag(Reader& r, Tag& tag) {
    if (r.remaining() == 0) return false;  // a missing End tag is tolerated
    if (++tag_count_ > limits_.max_tags)
        return tavrin::Error{"more than " + std::to_string(limits_.max_tags) + " tags"};
    tag.offset = base_ + r.pos();
    std::uint16_t head = r.u16();
    std::size_t len = head & 0x3F;
    if (len == 0x3F) len = r.u32();
    tag.code = static_cast<TagCode>(head >> 6);
    if (r.failed() || len > r.remaining()) return false;
    tag.body = r.bytes(len);
    return tag.code != TagCode::End;
}

tavrin::Expected<bool> MovieParser::control_tag(const Tag& tag, Frame& frame) {
    switch (tag.code) {
        case TagCode::PlaceObject:
        case TagCode::PlaceObject2:
        case TagCode::PlaceObject3: {
            int v = tag.code == TagCode::PlaceObject ? 1 : tag.code == TagCode::PlaceObject2 ? 2 : 3;
            auto p = parse_place_object(tag.body, v, movie_.version);
            if (!p) return at(tag, p.error().message);
            frame.tags.emplace_back(std::move(p.value()));
            return true;
        }
        case TagCode::RemoveObject:
        case TagCode::RemoveObject2: {
            Reader r(tag.body);
            if (tag.code == TagCode::RemoveObject) r.u16();
            RemoveObject rm{r.u16()};
            if (r.failed()) return at(tag, "RemoveObject is truncated");
            frame.tags.emplace_back(rm);
            return true;
        }
        case TagCode::DoAction:
            frame.tags.emplace_back(
                DoAction{std::make_shared<const std::vector<std::uint8_t>>(tag.body.begin(), tag.body.end())});
            return true;
        case TagCode::DoInitAction:
            // A symbol's one-time set-up (class registrations): runs with the
            // frame that holds it, before that frame's own actions wherever
            // the file puts it.
            if (tag.body.size() >= 2) {
                const auto first_action = std::find_if(frame.tags.begin(), frame.tags.end(),
                                                       [](const ControlTag& t) {
                                                           const auto* a = std::get_if<DoAction>(&t);
                                                           return a && !a->init;
                                                       }) -
                                          frame.tags.begin();
                frame.tags.emplace_back(DoAction{
                    std::make_shared<const std::vector<std::uint8_t>>(tag.body.begin() + 2, tag.body.end()), true});
                std::rotate(frame.tags.begin() + first_action, frame.tags.end() - 1, frame.tags.end());
            }
            return true;
        case TagCode::FrameLabel: {
            Reader r(tag.body);
            frame.label = r.cstring();
            return true;
        }
        default: return false;
    }
}

std::shared_ptr<const Bitmap> MovieParser::bitmap(std::uint16_t id) const {
    auto it = movie_.dictionary.find(id);
    if (it == movie_.dictionary.end()) return nullptr;
    auto* b = std::get_if<std::shared_ptr<const Bitmap>>(&it->second);
    return b ? *b : nullptr;
}

tavrin::Expected<bool> MovieParser::define_tag(const Tag& tag) {
    if (tag.code == TagCode::JPEGTables) {
        jpeg_tables_.assign(tag.body.begin(), tag.body.end());
        return true;
    }
    if (tag.code == TagCode::ExportAssets) {
        // Linkage names, by which scripts attach symbols.
        Reader r(tag.body);
        for (std::uint16_t n = r.u16(); n > 0 && !r.failed(); --n) {
            std::uint16_t id = r.u16();
            std::string name = r.cstring();
            if (!r.failed()) movie_.exports[name] = id;
        }
        return true;
    }
    if (tag.code == TagCode::SetBackgroundColor) {
        Reader r(tag.body);
        movie_.background = read_rgb(r);
        return true;
    }
    int shape_version = tag.code == TagCode::DefineShape    ? 1
                        : tag.code == TagCode::DefineShape2 ? 2
                        : tag.code == TagCode::DefineShape3 ? 3
                        : tag.code == TagCode::DefineShape4 ? 4
                                                            : 0;
    if (movie_.dictionary.size() >= limits_.max_characters) return at(tag, "too many characters");
    if (shape_version) {
        BitmapLookup lookup = [this](std::uint16_t id) { return bitmap(id); };
        auto shape = parse_define_shape(tag.body, shape_version, limits_, record_budget_, &lookup);
        if (!shape) return at(tag, shape.error().message);
        movie_.dictionary[shape.value()->id] = shape.value();
        return true;
    }
    if (tag.code == TagCode::DefineMorphShape || tag.code == TagCode::DefineMorphShape2) {
        BitmapLookup lookup = [this](std::uint16_t id) { return bitmap(id); };
        auto morph = parse_define_morph_shape(tag.body, tag.code == TagCode::DefineMorphShape2 ? 2 : 1, limits_,
                                              record_budget_, lookup);
        if (!morph) return at(tag, morph.error().message);
        movie_.dictionary[morph.value()->id] = morph.value();
        return true;
    }
    if (tag.code == TagCode::DefineButton || tag.code == TagCode::DefineButton2) {
        auto button = parse_define_button(tag.body, tag.code == TagCode::DefineButton2 ? 2 : 1);
        if (!button) return at(tag, button.error().message);
        movie_.dictionary[button.value()->id] = button.value();
        return true;
    }
    if (tag.code == TagCode::DefineSprite) return define_sprite(tag);
    if (define_bitmap(tag)) return true;
    return define_text(tag);
}

bool MovieParser::define_bitmap(const Tag& tag) {
    BitmapTag kind;
    switch (tag.code) {
        case TagCode::DefineBits: kind = BitmapTag::bits; break;
        case TagCode::DefineBitsJPEG2: kind = BitmapTag::jpeg2; break;
        case TagCode::DefineBitsJPEG3: kind = BitmapTag::jpeg3; break;
        case TagCode::DefineBitsLossless: kind = BitmapTag::lossless; break;
        case TagCode::DefineBitsLossless2: kind = BitmapTag::lossless2; break;
        default: return false;
    }
    // A bitmap that cannot be decoded stays in the dictionary without
    // pixels, so that what uses it is still placed (and draws nothing).
    auto bm = parse_define_bits(tag.body, kind, jpeg_tables_, pixel_budget_);
    if (bm) movie_.dictionary[bm.value()->id] = bm.value();
    return true;
}

// Fonts and texts that cannot be read are left out of the dictionary
// rather than failing the movie: the rest of the clock still plays. Only
// the file's shape record budget running out stops the load.
tavrin::Expected<bool> MovieParser::define_text(const Tag& tag) {
    switch (tag.code) {
        case TagCode::DefineFont:
        case TagCode::DefineFont2:
        case TagCode::DefineFont3: {
            int v = tag.code == TagCode::DefineFont ? 1 : tag.code == TagCode::DefineFont2 ? 2 : 3;
            auto font = parse_define_font(tag.body, v, limits_, record_budget_);
            if (!font && record_budget_ == 0) return at(tag, font.error().message);
            if (!font) return true;
            fonts_[font.value()->id] = font.value();
            movie_.dictionary[font.value()->id] = std::shared_ptr<const Font>(font.value());
            return true;
        }
        case TagCode::DefineFontInfo:
        case TagCode::DefineFontInfo2: {
            auto id = font_info_id(tag.body);
            if (!id) return true;
            if (auto it = fonts_.find(id.value()); it != fonts_.end())
                apply_font_info(tag.body, tag.code == TagCode::DefineFontInfo ? 1 : 2, *it->second);
            return true;
        }
        case TagCode::DefineText:
        case TagCode::DefineText2: {
            auto text = parse_define_text(tag.body, tag.code == TagCode::DefineText ? 1 : 2);
            if (text) movie_.dictionary[text.value()->id] = text.value();
            return true;
        }
        case TagCode::DefineEditText: {
            auto text = parse_define_edit_text(tag.body);
            if (text) movie_.dictionary[text.value()->id] = text.value();
            return true;
        }
        default: return false;
    }
}

tavrin::Expected<bool> MovieParser::define_sprite(const Tag& tag) {
    Reader r(tag.body);
    auto sprite = std::make_shared<Sprite>();
    sprite->id = r.u16();
    r.u16();  // declared frame count: the ShowFrame tags are what counts
    if (r.failed()) return at(tag, "DefineSprite is truncated");
    std::size_t saved = base_;
    base_ = tag.offset + 4;
    auto tl = parse_timeline(r, false);
    base_ = saved;
    if (!tl) return tl.error();
    sprite->timeline = std::move(tl.value());
    std::uint16_t id = sprite->id;
    movie_.dictionary[id] = std::shared_ptr<const Sprite>(std::move(sprite));
    return true;
}

tavrin::Expected<Timeline> MovieParser::parse_timeline(Reader& r, bool is_root) {
    Timeline tl;
    Frame frame;
    Tag tag;
    for (;;) {
        auto more = next_tag(r, tag);
        if (!more) return more.error();
        if (!more.value()) break;
        if (tag.code == TagCode::ShowFrame) {
            if (tl.frames.size() >= limits_.max_frames) return at(tag, "too many frames");
            tl.frames.push_back(std::move(frame));
            frame = Frame{};
            continue;
        }
        auto handled = control_tag(tag, frame);
        if (!handled) return handled.error();
        // Definitions inside a sprite are not allowed by the format; they are
        // skipped, which also keeps sprites from nesting in the parser.
        if (!handled.value() && is_root) {
            auto defined = define_tag(tag);
            if (!defined) return defined.error();
        }
    }
    if (!frame.tags.empty() || tl.frames.empty()) tl.frames.push_back(std::move(frame));
    return tl;
}

tavrin::Expected<Movie> MovieParser::parse(std::span<const std::uint8_t> file) {
    auto data = decompress_swf(file, limits_);
    if (!data) return data.error();
    const auto& bytes = data.value();
    Reader r(bytes);
    r.skip(3);
    movie_.compressed = file[0] == 'C';
    movie_.version = r.u8();
    r.u32();
    movie_.frame_size = read_rect(r);
    double rate = r.u16() / 256.0;
    movie_.frame_count = r.u16();
    if (r.failed()) return tavrin::Error{"SWF header is truncated"};
    movie_.frame_rate = rate <= 0 ? 12.0 : std::clamp(rate, 0.1, 120.0);
    base_ = r.pos();
    Reader tags(r.rest());
    auto root = parse_timeline(tags, true);
    if (!root) return root.error();
    movie_.root = std::move(root.value());
    return std::move(movie_);
}

}  // namespace

tavrin::Expected<Movie> parse_movie(std::span<const std::uint8_t> file, const Limits& limits) {
    MovieParser p(limits);
    return p.parse(file);
}

}  // namespace tavrin::swf
