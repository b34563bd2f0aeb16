#include "parser/movie_parser.h"

#include <algorithm>

#include "parser/place_parser.h"
#include "parser/reader.h"
#include "parser/records.h"
#include "parser/shape_parser.h"

namespace tavrin::swf {
namespace {

enum TagCode : std::uint16_t {
    kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4, kRemoveObject = 5,
    kSetBackgroundColor = 9, kDoAction = 12, kDefineShape2 = 22, kPlaceObject2 = 26,
    kRemoveObject2 = 28, kDefineShape3 = 32, kDefineSprite = 39, kFrameLabel = 43,
    kPlaceObject3 = 70, kDefineShape4 = 83,
};

struct Tag final {
    std::uint16_t code = 0;
    std::span<const std::uint8_t> body;
    std::size_t offset = 0;
};

class MovieParser final {
public:
    MovieParser(const Limits& limits) : limits_(limits), record_budget_(limits.max_shape_records) {}
    tavrin::Expected<Movie> parse(std::span<const std::uint8_t> file);

private:
    tavrin::Expected<bool> next_tag(Reader& r, Tag& tag);
    tavrin::Expected<Timeline> parse_timeline(Reader& r, bool is_root);
    tavrin::Expected<bool> control_tag(const Tag& tag, Frame& frame);
    tavrin::Expected<bool> define_tag(const Tag& tag);
    static tavrin::Error at(const Tag& tag, const std::string& what) {
        return tavrin::Error{"tag " + std::to_string(tag.code) + " at byte " + std::to_string(tag.offset) +
                             ": " + what};
    }

    const Limits& limits_;
    std::size_t record_budget_;
    std::size_t tag_count_ = 0;
    std::size_t base_ = 0;  // offset of the tag stream in the file, for messages
    Movie movie_;
};

tavrin::Expected<bool> MovieParser::next_tag(Reader& r, Tag& tag) {
    if (r.remaining() == 0) return false;  // a missing End tag is tolerated
    if (++tag_count_ > limits_.max_tags)
        return tavrin::Error{"more than " + std::to_string(limits_.max_tags) + " tags"};
    tag.offset = base_ + r.pos();
    std::uint16_t head = r.u16();
    std::size_t len = head & 0x3F;
    if (len == 0x3F) len = r.u32();
    tag.code = head >> 6;
    if (r.failed()) return tavrin::Error{"truncated tag header at byte " + std::to_string(tag.offset)};
    if (len > r.remaining())
        return tavrin::Error{"tag " + std::to_string(tag.code) + " at byte " + std::to_string(tag.offset) +
                             " claims " + std::to_string(len) + " bytes but only " +
                             std::to_string(r.remaining()) + " remain"};
    tag.body = r.bytes(len);
    return tag.code != kEnd;
}

tavrin::Expected<bool> MovieParser::control_tag(const Tag& tag, Frame& frame) {
    switch (tag.code) {
        case kPlaceObject: case kPlaceObject2: case kPlaceObject3: {
            int v = tag.code == kPlaceObject ? 1 : tag.code == kPlaceObject2 ? 2 : 3;
            auto p = parse_place_object(tag.body, v, movie_.version);
            if (!p) return at(tag, p.error().message);
            frame.tags.emplace_back(std::move(p.value()));
            return true;
        }
        case kRemoveObject: case kRemoveObject2: {
            Reader r(tag.body);
            if (tag.code == kRemoveObject) r.u16();
            RemoveObject rm{r.u16()};
            if (r.failed()) return at(tag, "RemoveObject is truncated");
            frame.tags.emplace_back(rm);
            return true;
        }
        case kDoAction:
            frame.tags.emplace_back(DoAction{std::make_shared<const std::vector<std::uint8_t>>(
                tag.body.begin(), tag.body.end())});
            return true;
        case kFrameLabel: {
            Reader r(tag.body);
            frame.label = r.cstring();
            return true;
        }
        default:
            return false;
    }
}

tavrin::Expected<bool> MovieParser::define_tag(const Tag& tag) {
    int shape_version = tag.code == kDefineShape ? 1 : tag.code == kDefineShape2 ? 2
                      : tag.code == kDefineShape3 ? 3 : tag.code == kDefineShape4 ? 4 : 0;
    if (shape_version == 0 && tag.code != kDefineSprite && tag.code != kSetBackgroundColor) return false;
    if (movie_.dictionary.size() >= limits_.max_characters) return at(tag, "too many characters");
    if (tag.code == kSetBackgroundColor) {
        Reader r(tag.body);
        movie_.background = read_rgb(r);
        return true;
    }
    if (shape_version) {
        auto shape = parse_define_shape(tag.body, shape_version, limits_, record_budget_);
        if (!shape) return at(tag, shape.error().message);
        movie_.dictionary[shape.value()->id] = shape.value();
        return true;
    }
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
        if (tag.code == kShowFrame) {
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
