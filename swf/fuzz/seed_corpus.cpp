// Writes seed movies for the fuzzer into a folder: the clock and small
// movies that exercise shapes, sprites, timelines and scripts, and the
// drawing feature movies (bitmaps, fonts and texts, masks, filters). Given
// a second path, it also writes there the dictionary tokens for tag and
// action codes, taken from the code table the player reads them with.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tools/action_writer.h"
#include "tools/clock_movie.h"
#include "tools/stress_movies.h"
#include "tools/drawing_movies.h"
#include "tools/feature_movies.h"
#include "tools/swf_writer.h"

using namespace tavrin::swf;
using namespace tavrin::swf::writer;

namespace {

// The temporary stream opens in binary output mode, so a file of that name is replaced, and it
// closes at the end of the statement.
void save(const std::string& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One frame with one shape character. The shape has two style sets: a radial-gradient circle with
// a thick outline, then a curved triangle drawn with a second set of fills. The shape is placed
// once under a matrix and a colour transform.
std::vector<std::uint8_t> shapes_movie() {
    MovieWriter m(8, 100, 100, 24);
    ShapeWriter s(1, 4);
    LineStyle l;
    l.width = 60;
    l.color = {10, 200, 30, 255};
    l.join = 2;
    // The fill and line numbers returned by add_fill and add_line are passed straight into the
    // style selection.
    s.styles(0,
             s.add_fill(radial_gradient(gradient_box(500, 500, 800, 800),
                                        {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}, 0.4)),
             s.add_line(l));
    s.circle(1000, 1000, 700);
    // Starts a second style set, so that the later records choose from fills numbered within it
    // rather than from the first set.
    s.new_styles();
    // The numbers 1 and 2 line up with the two add_fill calls that follow, which land in the new
    // set.
    s.styles(1, 2, 0);
    s.add_fill(linear_gradient(gradient_box(0, 0, 400, 400, 0.3), {{0, {1, 2, 3, 255}}, {255, {9, 8, 7, 255}}}));
    s.add_fill(solid({50, 60, 70, 255}));
    s.move_to(0, 0);
    s.line_to(1500, 0);
    s.curve_to(1800, 800, 1500, 1500);
    // Returning to (0, 0) closes the outline so that it encloses the area to fill.
    s.line_to(0, 0);
    m.add(s.finish());
    Place p;
    p.character = 1;
    p.matrix = gradient_box(1000, 1000, 32768, 16000, 0.5);
    p.color = ColorTransform{0.5, 1, 1, 0.8, 20, 0, 0, 0};
    m.add(place_object(p));
    m.show_frame();
    return m.finish(false);
}

// A sprite moves a triangle over three frames and then removes it in a fourth. The main timeline
// places the sprite as "spin", labels its first frame "a", and runs a script in its second frame.
std::vector<std::uint8_t> timeline_movie() {
    MovieWriter m(6, 120, 80, 12);
    ShapeWriter s(1, 1);
    s.styles(0, s.add_fill(solid({200, 100, 0, 255})), 0);
    s.polygon({{0, 0}, {400, 0}, {400, 400}});
    m.add(s.finish());
    TimelineWriter t;
    for (int f = 0; f < 3; ++f) {
        Place p;
        p.depth = 1;
        p.character = 1;
        // Only the first frame places a new instance at depth 1; later frames move the one already
        // there, to x = 0, 100 and 200.
        p.move = f > 0;
        p.matrix = translate(f * 100, 0);
        t.add(place_object(p));
        t.show_frame();
    }
    t.add(remove_object(1));
    t.show_frame();
    m.add(define_sprite(2, t));
    Place p;
    p.character = 2;
    p.name = "spin";
    p.visible = true;
    m.add(place_object(p));
    m.add(frame_label("a"));
    m.show_frame();
    ActionWriter a;
    // SetProperty pops 30 as the value, 10 as the property index and "spin" as the target.
    // GotoFrame2 with its play flag then takes "a" off the stack. The same label is reached again
    // through the label action before Play.
    a.push({"spin", 10, 30}).op(op::SetProperty).push({"a"}).goto_frame2(true).goto_label("a").op(op::Play);
    m.add(do_action(a.bytes()));
    m.show_frame();
    return m.finish(true);
}

// A frame script defines f(n) with DefineFunction2, keeping n in register 1. For n > 1 the body
// calls f(n - 1) and multiplies the result by n; otherwise it returns 1. It stores f(6) = 720 in r
// and builds an object o. It installs an onEnterFrame handler, which the second frame gives a
// chance to run, and it traces a string.
std::vector<std::uint8_t> script_movie() {
    ActionWriter body;
    // Greater pops 1 and then register 1, and pushes whether the register is greater, so the jump
    // to "rec" is taken for n > 1.
    body.push({Reg{1}, 1})
        .op(op::Greater)
        .if_true("rec")
        .push({1})
        .op(op::Return)
        .label("rec")
        .push({Reg{1}})
        .op(op::Decrement)
        .push({1, "f"})
        .op(op::CallFunction)
        .push({Reg{1}})
        .op(op::Multiply)
        .op(op::Return);
    ActionWriter handler;
    // The handler increments n and stores a new Date built with no arguments in _root.t.
    handler.push({"n", "n"})
        .op(op::GetVariable)
        .op(op::Increment)
        .op(op::SetVariable)
        .push({"_root.t", 0, "Date"})
        .op(op::NewObject)
        .op(op::SetVariable);
    ActionWriter a;
    // Const{0}, Const{1} and Const{2} name "r", "f" and "o" from this pool. The push before
    // InitObject builds o = {j: "s", k: 1}: the count 2 is popped first, then value and name pairs
    // from the top.
    a.constant_pool({"r", "f", "o"})
        .define_function2("f", 2, kSuppressThis | kSuppressArguments | kSuppressSuper, {{1, "n"}}, body)
        .push({Const{0}, 6, 1, Const{1}})
        .op(op::CallFunction)
        .op(op::SetVariable)
        .push({Const{2}, "k", 1, "j", "s", 2})
        .op(op::InitObject)
        .op(op::SetVariable)
        .push({"this"})
        .op(op::GetVariable)
        .push({"onEnterFrame"})
        .define_function("", {}, handler)
        .op(op::SetMember)
        .push({"/:x", "a"})
        .op(op::SetVariable)
        .push({"x"})
        .op(op::GetVariable)
        .push({"b"})
        .op(op::StringAdd)
        .op(op::Trace);
    MovieWriter m(7, 50, 50, 30);
    m.add(do_action(a.bytes()));
    m.show_frame();
    m.show_frame();
    return m.finish(false);
}

// Clip events, an interval, String methods and a with block.
std::vector<std::uint8_t> events_movie() {
    // CallMethod calls "abc,def".split(",") and takes member "1" of the result, which puts "def"
    // in _root.s.
    ActionWriter log;
    log.push({"_root.s", ",", 1, "abc,def", "split"})
        .op(op::CallMethod)
        .push({"1"})
        .op(op::GetMember)
        .op(op::SetVariable);
    ActionWriter tick;
    // Calls substr(2) on the string "x", so n becomes the empty string.
    tick.push({"n", 2, 1, "x", "substr"}).op(op::CallMethod).op(op::SetVariable);
    ActionWriter with_body;
    // parseInt("12px") gives 12 for k. It runs inside a with block on _root.
    with_body.push({"k", "12px"}).push({1, "parseInt"}).op(op::CallFunction).op(op::SetVariable);
    ActionWriter a;
    // setInterval gets the tick function and 0 as its arguments. Pop throws away the interval id
    // it returns.
    a.push({0})
        .define_function("", {}, tick)
        .push({2, "setInterval"})
        .op(op::CallFunction)
        .op(op::Pop)
        .push({"_root"})
        .op(op::GetVariable)
        .with(with_body);
    TimelineWriter kid;
    kid.show_frame();
    MovieWriter m(6, 40, 40, 24);
    m.add(define_sprite(2, kid));
    Place p;
    p.character = 2;
    p.name = "c";
    // The last handler's body is two raw bytes rather than bytecode from ActionWriter.
    p.clip_events = {{0x1, log.bytes()}, {0x2, log.bytes()}, {0x4, log.bytes()}, {0x20000, {'a', 0}}};
    m.add(place_object(p));
    m.add(do_action(a.bytes()));
    m.show_frame();
    // The second frame removes what the first placed, so a clip that has event handlers also goes
    // away during the run.
    m.add(remove_object(1));
    m.show_frame();
    return m.finish(false);
}

// Blend modes and every filter kind on the timeline, inside a layer, and
// set by script with a mask and a scroll rectangle.
std::vector<std::uint8_t> compositing_movie() {
    // The sprite is placed twice: "c" with eight filters, "d" with none. Each instance and the
    // shape inside the sprite get blend modes. Script then changes c's blend mode, masks c with d,
    // replaces c's filters and gives d a scroll rectangle.
    MovieWriter m(8, 60, 60, 24);
    ShapeWriter s(1, 3);
    s.styles(0, s.add_fill(solid({200, 40, 90, 200})), 0);
    s.circle(600, 600, 400);
    m.add(s.finish());
    std::vector<Filter> filters(5);
    filters[0].kind = Filter::Kind::blur;
    filters[1].kind = Filter::Kind::glow;
    filters[1].inner = true;
    filters[2].kind = Filter::Kind::drop_shadow;
    filters[2].distance = 3;
    filters[2].knockout = true;
    filters[3].kind = Filter::Kind::bevel;
    filters[3].on_top = true;
    filters[4].kind = Filter::Kind::color_matrix;
    filters[4].matrix[0] = filters[4].matrix[19] = 1;
    Filter ramp;
    ramp.kind = Filter::Kind::gradient_glow;
    // The gradient ramps from transparent red to opaque red. It is shared by the gradient glow and
    // by the inner gradient bevel pushed after it.
    ramp.gradient = {{0, {255, 0, 0, 0}}, {255, {255, 0, 0, 255}}};
    filters.push_back(ramp);
    ramp.kind = Filter::Kind::gradient_bevel;
    ramp.inner = true;
    filters.push_back(ramp);
    Filter conv;
    conv.kind = Filter::Kind::convolution;
    conv.kernel_x = conv.kernel_y = 3;
    // A 3 by 3 kernel of ones with divisor 9 makes each output pixel the mean of its nine
    // neighbours.
    conv.kernel.assign(9, 1);
    conv.divisor = 9;
    conv.clamp = false;
    filters.push_back(conv);
    // Every filter gets blur sizes and passes, even those whose kind does not blur.
    for (auto& f : filters) f.blur_x = f.blur_y = 4, f.passes = 2;
    TimelineWriter layer;
    Place inner;
    inner.character = 1;
    inner.blend = 12;
    layer.add(place_object(inner));
    layer.show_frame();
    m.add(define_sprite(2, layer));
    Place p;
    p.character = 2;
    p.name = "c";
    p.blend = 2;
    p.filters = filters;
    m.add(place_object(p));
    // Reusing p keeps character 2, so d is a second instance of the same sprite at depth 2.
    p.depth = 2;
    p.name = "d";
    p.blend = 4;
    p.filters = {};
    m.add(place_object(p));
    ActionWriter a;
    a.push({"c"}).op(op::GetVariable).push({"blendMode", "overlay"}).op(op::SetMember);
    // Calls c.setMask with the string "d" as its only argument, and drops the result.
    a.push({"d", 1, "c"}).op(op::GetVariable).push({"setMask"}).op(op::CallMethod).op(op::Pop);
    // NewMethod builds a flash.filters.BlurFilter from the pushed numbers. InitArray wraps it in a
    // one-element array, which SetMember stores as c.filters.
    a.push({"c"})
        .op(op::GetVariable)
        .push({"filters", 2, 5, 1, 4, 4, "flash"})
        .op(op::GetVariable)
        .push({"filters"})
        .op(op::GetMember)
        .push({"BlurFilter"})
        .op(op::NewMethod)
        .push({1})
        .op(op::InitArray)
        .op(op::SetMember);
    // The arguments are popped first-pushed-last, so this builds Rectangle(0, 0, 10, 10) for
    // d.scrollRect.
    a.push({"d"})
        .op(op::GetVariable)
        .push({"scrollRect", 10, 10, 0, 0, 4, "flash"})
        .op(op::GetVariable)
        .push({"geom"})
        .op(op::GetMember)
        .push({"Rectangle"})
        .op(op::NewMethod)
        .op(op::SetMember);
    m.add(do_action(a.bytes()));
    m.show_frame();
    return m.finish(false);
}

// A bitmap made, filled, copied into and shown by script: mutations
// reach the sizes, rectangles and points its methods take.
std::vector<std::uint8_t> bitmap_data_movie() {
    MovieWriter m(8, 64, 64, 12);
    ActionWriter a;
    // Pushes the arguments in reverse, then the count and the package object, so NewMethod pops
    // the first argument first. For example, b becomes BitmapData(32, 32, true, 0x40FF0000).
    auto make = [&a](const char* var, const char* pkg, const char* cls, std::initializer_list<PushValue> args) {
        a.push({var});
        for (auto it = std::rbegin(args); it != std::rend(args); ++it) a.push({*it});
        a.push({static_cast<int>(args.size()), "flash"}).op(op::GetVariable).push({pkg}).op(op::GetMember);
        a.push({cls}).op(op::NewMethod).op(op::SetVariable);
    };
    make("b", "display", "BitmapData", {32, 32, true, 0x40FF0000});
    make("q", "geom", "Rectangle", {4, 4, 16, 16});
    make("p", "geom", "Point", {8, 8});
    // 0x8000FF00 does not fit in an int, and a double holds it exactly. The line and the next one
    // call b.fillRect(q, 0x8000FF00).
    a.push({double(0x8000FF00u), "q"}).op(op::GetVariable).push({2, "b"}).op(op::GetVariable);
    a.push({"fillRect"}).op(op::CallMethod).op(op::Pop);
    // Calls b.copyPixels(b, q, p), copying part of the bitmap onto itself.
    a.push({"p"}).op(op::GetVariable).push({"q"}).op(op::GetVariable).push({"b"}).op(op::GetVariable);
    a.push({3, "b"}).op(op::GetVariable).push({"copyPixels"}).op(op::CallMethod).op(op::Pop);
    // Calls _root.attachBitmap(b, 1).
    a.push({1, "b"}).op(op::GetVariable).push({2, "_root"}).op(op::GetVariable);
    a.push({"attachBitmap"}).op(op::CallMethod).op(op::Pop);
    m.add(do_action(a.bytes()));
    m.show_frame();
    return m.finish(false);
}

// Tag headers steer the fuzzer to whole tags: the short form (length in
// the header) for the empty ones, the long form (a 32-bit length follows)
// for those with a body. Action codes steer it to bytecode.
bool save_code_tokens(const std::string& path) {
    // Tags that have no body, written with a length of 0 in the short form.
    const std::pair<const char*, TagCode> short_tags[] = {
        {"tag_showframe", TagCode::ShowFrame},
        {"tag_end", TagCode::End},
    };
    // Tags given the long-form header only. The 32-bit length that follows is not part of the
    // token.
    const std::pair<const char*, TagCode> long_tags[] = {
        {"tag_doaction_long", TagCode::DoAction},
        {"tag_sprite_long", TagCode::DefineSprite},
        {"tag_place2_long", TagCode::PlaceObject2},
        {"tag_define_bits_lossless2_long", TagCode::DefineBitsLossless2},
        {"tag_define_bits_jpeg2_long", TagCode::DefineBitsJPEG2},
        {"tag_define_bits_jpeg3_long", TagCode::DefineBitsJPEG3},
        {"tag_jpeg_tables_long", TagCode::JPEGTables},
        {"tag_define_font2_long", TagCode::DefineFont2},
        {"tag_define_font3_long", TagCode::DefineFont3},
        {"tag_define_text2_long", TagCode::DefineText2},
        {"tag_define_edit_text_long", TagCode::DefineEditText},
        {"tag_place3_long", TagCode::PlaceObject3},
        {"tag_export_assets_long", TagCode::ExportAssets},
        {"tag_do_init_action_long", TagCode::DoInitAction},
    };
    const std::pair<const char*, ActionCode> actions[] = {
        {"act_push", ActionCode::Push},
        {"act_define_function2", ActionCode::DefineFunction2},
        {"act_define_function", ActionCode::DefineFunction},
        {"act_constant_pool", ActionCode::ConstantPool},
        {"act_jump", ActionCode::Jump},
        {"act_if", ActionCode::If},
        {"act_goto2", ActionCode::GotoFrame2},
        {"act_call_method", ActionCode::CallMethod},
        {"act_new_object", ActionCode::NewObject},
        {"act_set_member", ActionCode::SetMember},
        {"act_get_member", ActionCode::GetMember},
        {"act_call_function", ActionCode::CallFunction},
        {"act_with", ActionCode::With},
        {"act_throw", ActionCode::Throw},
    };
    // Writes the dictionary format libFuzzer reads: one name="\xHH..." line per token.
    std::ofstream out(path, std::ios::trunc);
    auto token = [&out](const char* name, std::vector<std::uint8_t> bytes) {
        out << name << "=\"";
        // Room for a backslash, an x, two hex digits and the terminating NUL.
        char hex[5];
        for (std::uint8_t b : bytes) {
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out << hex;
        }
        out << "\"\n";
    };
    // A tag header: the code in the upper 10 bits, a length of 0 to 62 or
    // 0x3F (the long form's mark) in the lower 6, little-endian.
    auto header = [](TagCode code, unsigned length) {
        // For example, a code of 1 with length 0 gives h = 0x0040, written as 40 00, low byte
        // first.
        auto h = static_cast<std::uint16_t>(to_underlying(code) << 6 | length);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(h & 0xFF), static_cast<std::uint8_t>(h >> 8)};
    };
    for (const auto& [name, code] : short_tags) token(name, header(code, 0));
    for (const auto& [name, code] : long_tags) token(name, header(code, 0x3F));
    for (const auto& [name, code] : actions) token(name, {to_underlying(code)});
    // Reflects any failure to open or write the file, which main reports with exit status 1.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Only one or two arguments are taken. Anything else prints usage and exits with status 2.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [DICT]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    // The same clock movie is written twice, with true and with false passed to make_clock_movie.
    save(dir, "clock-cws.swf", make_clock_movie(true));
    save(dir, "clock-fws.swf", make_clock_movie(false));
    save(dir, "shapes.swf", shapes_movie());
    save(dir, "timeline.swf", timeline_movie());
    save(dir, "script.swf", script_movie());
    save(dir, "events.swf", events_movie());
    save(dir, "compositing.swf", compositing_movie());
    save(dir, "bitmap_data.swf", bitmap_data_movie());
    save(dir, "copy-heavy.swf", make_copy_heavy_movie(2'000));
    for (const auto& m : feature_movies()) save(dir, m.name + ".swf", m.bytes);
    for (const auto& m : drawing_movies()) save(dir, m.name + ".swf", m.bytes);
    // The dictionary is written only when a second path is given, after every seed file has
    // already been written.
    if (argc == 3 && !save_code_tokens(argv[2])) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
