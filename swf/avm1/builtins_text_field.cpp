// Text fields made and styled by scripts: MovieClip.createTextField, the
// members of a field (htmlText, background, backgroundColor, border,
// borderColor, textColor, wordWrap, multiline, html, _width, _height), and
// TextFormat with setTextFormat, setNewTextFormat and getTextFormat, which
// style the whole field.
#include <algorithm>
#include <cmath>

#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

double number(Vm& vm, const Value& v) {
    double d = to_number(v, vm.version());
    return std::isfinite(d) ? std::clamp(d, -1e7, 1e7) : 0;
}

Rgba rgb(Vm& vm, const Value& v) {
    auto c = static_cast<std::uint32_t>(to_int32(to_number(v, vm.version())));
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 255};
}

double rgb_value(Rgba c) { return static_cast<double>(c.r << 16 | c.g << 8 | c.b); }

// The field's settings, copied for a change: the old ones may still be in
// a kept draw list.
EditText& edit(Vm& vm, DisplayObject& d) {
    auto e = std::make_shared<EditText>(*d.edit_text);
    d.edit_text = e;
    vm.stage().mark_dirty();
    return *e;
}

bool is(Vm& vm, const std::string& name, const char* member) { return vm.key(name) == vm.key(member); }

const char* align_name(Align a) {
    switch (a) {
        case Align::right: return "right";
        case Align::center: return "center";
        case Align::justify: return "justify";
        default: return "left";
    }
}

// createTextField(name, depth, x, y, width, height): an empty field in the
// device font, 12 points, black, at (x, y); from SWF 8 on the call returns it.
Value create_text_field(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* parent = vm.clip_of(self);
    if (!parent || args.size() < 6) return Undefined{};
    auto field = std::make_shared<EditText>();
    // A negative size reaches left of (or above) the field's position.
    auto twips = [&](const Value& v) { return static_cast<std::int32_t>(std::lround(number(vm, v) * 20)); };
    std::int32_t w = twips(args[4]), h = twips(args[5]);
    field->bounds = {std::min(0, w), std::max(0, w), std::min(0, h), std::max(0, h)};
    double depth = to_number(args[1], vm.version());
    int list_depth = static_cast<int>(std::clamp(std::isfinite(depth) ? std::trunc(depth) : 0.0, -16384.0,
                                                 2e9 - Stage::kScriptDepth)) +
                     Stage::kScriptDepth;
    Matrix m;
    m.tx = number(vm, args[2]) * 20;
    m.ty = number(vm, args[3]) * 20;
    auto d = vm.stage().attach_field(*parent, list_depth, to_string(args[0], vm.version()), std::move(field), m);
    if (!d || vm.version() < 8) return Undefined{};
    return vm.clip_value(*d);
}

const char* const kFormatFields[] = {"font",   "size",  "color",      "bold",        "italic", "underline", "url",
                                     "target", "align", "leftMargin", "rightMargin", "indent", "leading"};

Value text_format_ctor(Vm& vm, const Value& self, std::span<const Value> args) {
    Object* o = as_object(self);
    if (!o) return Undefined{};
    for (std::size_t i = 0; i < std::size(kFormatFields); ++i)
        vm.set_member(o, kFormatFields[i], i < args.size() && !is_undefined(args[i]) ? args[i] : Value{Null{}});
    return Undefined{};
}

// The embedded font a format names, by the name its file gives it; 0 when
// the name is a device font's.
std::uint16_t font_named(const Movie& movie, const std::string& name) {
    for (const auto& [id, c] : movie.dictionary) {
        auto* f = std::get_if<std::shared_ptr<const Font>>(&c);
        if (f && (*f)->name == name && !(*f)->glyphs.empty()) return id;
    }
    return 0;
}

// The fields of the format that are set (not null or undefined) apply.
Value set_text_format(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* d = vm.clip_of(self);
    if (!d || !d->edit_text || args.empty()) return Undefined{};
    const Value& fmt = args.back();
    if (!as_object(fmt)) return Undefined{};
    auto get = [&](const char* name, Value& out) {
        out = vm.get_member(fmt, name);
        return !is_undefined(out) && !std::holds_alternative<Null>(out);
    };
    EditText& e = edit(vm, *d);
    Value v;
    if (get("font", v)) e.font_id = font_named(vm.stage().movie(), to_string(v, vm.version()));
    if (get("size", v)) e.height = std::clamp(number(vm, v), 0.0, 1000.0) * 20;
    if (get("color", v)) e.color = rgb(vm, v);
    if (get("leftMargin", v)) e.left_margin = std::clamp(number(vm, v), 0.0, 1e4) * 20;
    if (get("rightMargin", v)) e.right_margin = std::clamp(number(vm, v), 0.0, 1e4) * 20;
    if (get("indent", v)) e.indent = std::clamp(number(vm, v), -1e4, 1e4) * 20;
    if (get("leading", v)) e.leading = std::clamp(number(vm, v), -1e4, 1e4) * 20;
    if (get("align", v)) {
        std::string a = to_string(v, vm.version());
        e.align = a == "right"     ? Align::right
                  : a == "center"  ? Align::center
                  : a == "justify" ? Align::justify
                                   : Align::left;
    }
    return Undefined{};
}

Value get_text_format(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* d = vm.clip_of(self);
    if (!d || !d->edit_text) return Undefined{};
    Object* proto = as_object(vm.get_member(vm.get_member(vm.global(), "TextFormat"), "prototype"));
    Object* o = vm.make(Object::Kind::plain, proto);
    if (!o) return Undefined{};
    text_format_ctor(vm, o, {});
    const EditText& e = *d->edit_text;
    vm.set_member(o, "size", e.height / 20);
    vm.set_member(o, "color", rgb_value(e.color));
    vm.set_member(o, "align", std::string(align_name(e.align)));
    vm.set_member(o, "leftMargin", e.left_margin / 20);
    vm.set_member(o, "rightMargin", e.right_margin / 20);
    vm.set_member(o, "indent", e.indent / 20);
    vm.set_member(o, "leading", e.leading / 20);
    return o;
}

}  // namespace

bool get_field_member(Vm& vm, DisplayObject& d, const std::string& name, Value& out) {
    const EditText& e = *d.edit_text;
    if (is(vm, name, "htmlText")) out = vm.make_string(d.text);
    else if (is(vm, name, "html")) out = e.html;
    else if (is(vm, name, "background")) out = e.background;
    else if (is(vm, name, "border")) out = e.border;
    else if (is(vm, name, "backgroundColor")) out = rgb_value(e.background_color);
    else if (is(vm, name, "borderColor")) out = rgb_value(e.border_color);
    else if (is(vm, name, "textColor")) out = rgb_value(e.color);
    else if (is(vm, name, "wordWrap")) out = e.word_wrap;
    else if (is(vm, name, "multiline")) out = e.multiline;
    else if (is(vm, name, "embedFonts")) out = e.use_outlines;
    else if (is(vm, name, "length")) out = static_cast<double>(d.text.size());
    else return false;
    return true;
}

bool set_field_member(Vm& vm, DisplayObject& d, const std::string& name, const Value& v) {
    const int ver = vm.version();
    if (is(vm, name, "htmlText")) {
        if (!d.edit_text->html) edit(vm, d).html = true;
        vm.set_field_text(d, to_string(v, ver), true);
    } else if (is(vm, name, "html")) {
        edit(vm, d).html = to_bool(v, ver);
    } else if (is(vm, name, "background")) {
        edit(vm, d).background = to_bool(v, ver);
    } else if (is(vm, name, "border")) {
        edit(vm, d).border = to_bool(v, ver);
    } else if (is(vm, name, "backgroundColor")) {
        edit(vm, d).background_color = rgb(vm, v);
    } else if (is(vm, name, "borderColor")) {
        edit(vm, d).border_color = rgb(vm, v);
    } else if (is(vm, name, "textColor")) {
        edit(vm, d).color = rgb(vm, v);
    } else if (is(vm, name, "wordWrap")) {
        edit(vm, d).word_wrap = to_bool(v, ver);
    } else if (is(vm, name, "multiline")) {
        edit(vm, d).multiline = to_bool(v, ver);
    } else if (is(vm, name, "embedFonts")) {
        edit(vm, d).use_outlines = to_bool(v, ver);
    } else if (name == "_width" || name == "_height") {
        // A field's size is its box, not a scale.
        double px = to_number(v, ver);
        if (!std::isfinite(px)) return true;
        auto twips = static_cast<std::int32_t>(std::lround(std::clamp(px, 0.0, 1e7) * 20));
        EditText& e = edit(vm, d);
        if (name == "_width") e.bounds.x_max = e.bounds.x_min + twips;
        else e.bounds.y_max = e.bounds.y_min + twips;
    } else {
        return false;
    }
    return true;
}

void install_text_field_builtins(Vm& vm) {
    vm.clip_proto->members[vm.key("createTextField")] = vm.make_native(create_text_field);
    vm.text_field_proto = vm.make(Object::Kind::plain);
    auto method = [&vm](Object* o, const char* name, NativeFn fn) { o->members[vm.key(name)] = vm.make_native(fn); };
    method(vm.text_field_proto, "setTextFormat", set_text_format);
    method(vm.text_field_proto, "setNewTextFormat", set_text_format);
    method(vm.text_field_proto, "getTextFormat", get_text_format);
    method(vm.text_field_proto, "getNewTextFormat", get_text_format);
    Object* field_ctor = vm.make_native([](Vm&, const Value&, std::span<const Value>) -> Value { return Undefined{}; });
    field_ctor->members[vm.key("prototype")] = vm.text_field_proto;
    vm.global()->members[vm.key("TextField")] = field_ctor;
    Object* format_proto = vm.make(Object::Kind::plain);
    Object* format_ctor = vm.make_native(text_format_ctor);
    format_ctor->members[vm.key("prototype")] = format_proto;
    vm.global()->members[vm.key("TextFormat")] = format_ctor;
}

}  // namespace tavrin::swf::avm1
