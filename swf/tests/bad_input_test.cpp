// Broken and hostile movies are refused at load or stopped with an error,
// within their limits.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/fixtures.h"
#include "tools/stress_movies.h"

namespace tavrin::swf::testing {
namespace {

std::string load_error(std::vector<std::uint8_t> bytes, Limits limits = {}) {
    auto p = Player::load_bytes(std::move(bytes), fixed_clock(0), limits);
    return p.ok() ? "" : p.error().message;
}

std::vector<std::uint8_t> header_only(const char* sig, std::uint32_t declared) {
    return {std::uint8_t(sig[0]),         std::uint8_t(sig[1]),
            std::uint8_t(sig[2]),         7,
            std::uint8_t(declared),       std::uint8_t(declared >> 8),
            std::uint8_t(declared >> 16), std::uint8_t(declared >> 24)};
}

// A CWS file that declares `declared` bytes and inflates to `real` zeros.
std::vector<std::uint8_t> zeros_bomb(std::uint32_t declared, std::size_t real) {
    std::vector<std::uint8_t> zeros(real, 0);
    uLongf len = compressBound(static_cast<uLong>(real));
    std::vector<std::uint8_t> packed(len);
    compress2(packed.data(), &len, zeros.data(), static_cast<uLong>(real), 9);
    auto file = header_only("CWS", declared);
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len));
    return file;
}

TEST(SwfBadInput, RefusedAtLoad) {
    // A shape claiming 65535 fill styles in a few bytes.
    BitWriter huge;
    huge.u16(1);
    huge.rect({0, 20, 0, 20});
    huge.u8(0xFF);
    huge.u16(0xFFFF);
    huge.u8(0);
    Limits small_tags;
    small_tags.max_tags = 3;
    Limits small_records;
    small_records.max_shape_records = 10;
    ShapeWriter many(1, 3);
    many.styles(0, many.add_fill(solid({})), 0);
    for (int i = 0; i < 20; ++i) many.line_to(i * 20, (i % 2) * 40);
    Limits small_file;
    small_file.max_file_bytes = 1 << 20;

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Limits limits;
        const char* message;
    } cases[] = {
        {"empty", {}, {}, "shorter than its header"},
        {"not a SWF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, {}, "bad signature"},
        {"LZMA", header_only("ZWS", 100), {}, "LZMA"},
        {"header cut short", header_only("FWS", 9), {}, "header is truncated"},
        {"huge style count", movie(10, 10, {tag(TagCode::DefineShape2, huge.take())}), {}, "fill style count"},
        {"too many tags", movie(10, 10, {show_frame(), show_frame(), show_frame()}), small_tags, "more than 3 tags"},
        {"too many shape records", movie(10, 10, {many.finish()}), small_records, "too many shape records"},
        {"declared size over the limit", zeros_bomb(0x7FFFFFFF, 100), small_file, "more than the limit"},
        {"corrupt zlib stream",
         [] {
             auto f = header_only("CWS", 1000);
             f.insert(f.end(), 40, 0x55);
             return f;
         }(),
         {},
         "corrupt"},
    };
    for (auto& c : cases) {
        std::string err = load_error(c.bytes, c.limits);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": got \"" << err << "\"";
    }
}

TEST(SwfBadInput, DecompressionStopsAtTheDeclaredLength) {
    // 8 MB of zeros squeezed into a few kB but declaring 1000 bytes: only
    // those 1000 are inflated. Zeros read as an empty stage and an End tag.
    auto p = Player::load_bytes(zeros_bomb(1000, 8 << 20), fixed_clock(0));
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(p.value()->frame_width_px(), 0);
    EXPECT_TRUE(p.value()->advance_frame().ok());
}

std::string run_error(const std::vector<std::uint8_t>& bytes, Limits limits = {}, int frames = 3) {
    auto p = Player::load_bytes(bytes, fixed_clock(0), limits);
    if (!p.ok()) return "load: " + p.error().message;
    for (int i = 0; i < frames; ++i) {
        auto r = p.value()->advance_frame();
        if (!r.ok()) {
            // Once stopped, the movie stays stopped.
            auto again = p.value()->advance_frame();
            EXPECT_FALSE(again.ok());
            return r.error().message;
        }
    }
    return "";
}

ActionWriter endless_loop() {
    ActionWriter a;
    a.label("top").push({1}).op(op::Pop).jump("top");
    return a;
}

ActionWriter growing_stack() {
    ActionWriter a;
    a.label("top").push({1, 2, 3}).jump("top");
    return a;
}

ActionWriter deep_recursion() {
    ActionWriter body;
    body.push({0, "f"}).op(op::CallFunction).op(op::Return);
    ActionWriter a;
    a.define_function("f", {}, body).push({0, "f"}).op(op::CallFunction);
    return a;
}

ActionWriter string_doubling() {
    ActionWriter a;
    a.push({"s", "ab"})
        .op(op::SetVariable)
        .label("top")
        .push({"s", "s"})
        .op(op::GetVariable)
        .push({"s"})
        .op(op::GetVariable)
        .op(op::Add2)
        .op(op::SetVariable)
        .jump("top");
    return a;
}

ActionWriter object_flood() {
    ActionWriter a;
    a.label("top").push({0, "Object"}).op(op::NewObject).op(op::Pop).jump("top");
    return a;
}

ActionWriter cut_push() {
    ActionWriter a;
    a.raw(op::Push, {0, 'a', 'b'});  // string without its terminator
    return a;
}

// A sprite whose only frame places the sprite itself.
std::vector<std::uint8_t> self_nesting() {
    TimelineWriter t;
    t.add(place(1, 2));
    t.show_frame();
    return movie(10, 10, {define_sprite(2, t), place(1, 2)});
}

// Each sprite places the previous one twice: 2^16 instances.
std::vector<std::uint8_t> doubling_sprites() {
    std::vector<std::vector<std::uint8_t>> tags{rect_shape(1, 0, 0, 1, 1, {})};
    for (std::uint16_t id = 2; id <= 17; ++id) {
        TimelineWriter t;
        t.add(place(1, static_cast<std::uint16_t>(id - 1)));
        t.add(place(2, static_cast<std::uint16_t>(id - 1)));
        t.show_frame();
        tags.push_back(define_sprite(id, t));
    }
    tags.push_back(place(1, 17));
    return movie(10, 10, tags);
}

// A long timeline that a script flips between its ends without end.
std::vector<std::uint8_t> goto_ping_pong() {
    MovieWriter m(7, 10, 10, 12);
    m.add(rect_shape(1, 0, 0, 1, 1, {}));
    ActionWriter a;
    a.label("top").push({300}).goto_frame2(false).push({1}).goto_frame2(false).jump("top");
    for (int f = 0; f < 300; ++f) {
        Place p;
        p.depth = 1;
        p.character = 1;
        p.move = f > 0;
        p.matrix = translate(f, 0);
        m.add(place_object(p));
        if (f == 0) m.add(do_action(a.bytes()));
        m.show_frame();
    }
    return m.finish(false);
}

TEST(SwfBadInput, StoppedWhileRunning) {
    Limits few_objects;
    few_objects.max_objects = 500;
    Limits tiny_objects;
    tiny_objects.max_objects = 3;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Limits limits;
        const char* message;
    } cases[] = {
        {"endless loop", script_movie_bytes(endless_loop()), {}, "actions in one frame"},
        {"stack without end", script_movie_bytes(growing_stack()), {}, "stack grew"},
        {"endless recursion", script_movie_bytes(deep_recursion()), {}, "nested deeper"},
        {"string doubling", script_movie_bytes(string_doubling()), {}, "string longer"},
        {"object flood", script_movie_bytes(object_flood()), few_objects, "more than 500 objects"},
        {"object flood, tiny limit", script_movie_bytes(object_flood()), tiny_objects, "more than 3 objects"},
        {"cut-off push", script_movie_bytes(cut_push()), {}, "bad bytecode"},
        {"action cut off in its length", movie(100, 100, {do_action({0x96, 0x05})}), {}, "action 0x96 is cut off"},
        {"sprite nesting itself", self_nesting(), {}, "nested deeper than"},
        {"exponential sprites", doubling_sprites(), {}, "display objects"},
        {"goto ping-pong", goto_ping_pong(), {}, "tags in one frame"},
        {"copy-heavy frame", make_copy_heavy_movie(), {}, "copied or allocated more than 67108864 bytes"},
    };
    for (auto& c : cases) {
        std::string err = run_error(c.bytes, c.limits);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": got \"" << err << "\"";
    }
}

// Only a regular file is read: a named pipe with no writer would block the
// open for ever, a folder or a device has no movie in it.
TEST(SwfBadInput, OnlyRegularFilesAreLoaded) {
    char dir_template[] = "/tmp/swf-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string fifo = dir + "/Clock.swf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = dir + "/good.swf";
    auto bytes = movie(10, 10, {rect_shape(1, 0, 0, 5, 5, {})});
    std::FILE* f = std::fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    struct Case {
        std::string path, error;
    } cases[] = {
        {fifo, "is not a regular file"},
        {dir, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir + "/missing.swf", "cannot open"},
    };
    for (const auto& c : cases) {
        auto p = Player::load_file(c.path, fixed_clock(0));
        ASSERT_FALSE(p.ok()) << c.path;
        EXPECT_NE(p.error().message.find(c.error), std::string::npos) << p.error().message;
    }
    EXPECT_TRUE(Player::load_file(good, fixed_clock(0)).ok());
    Limits small;
    small.max_file_bytes = bytes.size() - 1;
    EXPECT_FALSE(Player::load_file(good, fixed_clock(0), small).ok());
    std::remove(good.c_str());
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
}

// On the machine's own clocks the copy-heavy movie holds the caller for one
// frame's budget at most: the bytes it copies stop it, or, where copying is
// slow (a loaded machine, a sanitizer's build), the frame's time cut comes
// first and drops the rest of the frame. The bound is far above the budget
// so that a loaded machine never fails it; before the budget this frame
// took seconds.
TEST(SwfBadInput, CopyHeavyMovieReleasesTheCallerQuickly) {
    Clock real = Clock::system();
    auto p = Player::load_bytes(make_copy_heavy_movie(), real);
    ASSERT_TRUE(p.ok());
    auto t0 = std::chrono::steady_clock::now();
    auto r = p.value()->advance_frame();
    auto held = std::chrono::steady_clock::now() - t0;
    if (!r.ok()) {
        EXPECT_NE(r.error().message.find("in one frame"), std::string::npos) << r.error().message;
    }
    EXPECT_LT(held, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tavrin::swf::testing
