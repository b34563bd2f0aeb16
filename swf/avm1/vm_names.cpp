// Variables, members, paths and the display properties of movie clips.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "avm1/activation.h"
#include "avm1/builtins_display.h"
#include "avm1/units.h"

namespace tavrin::swf::avm1 {

// Text-field members, looked up after the display members and only on clips that are edit-text
// fields.
bool get_field_member(Vm& vm, DisplayObject& field, const std::string& name, Value& out);
bool set_field_member(Vm& vm, DisplayObject& field, const std::string& name, const Value& v);

namespace {

// The cast to unsigned char keeps bytes above 127 out of `tolower`'s undefined negative range.
// Only ASCII letters change.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The returned index is the position in this list, and `get_property` and `set_property` take it
// in that form. Matching ignores case, so "_XScale" gives 2. A name not starting with an
// underscore is rejected before it is lowercased.
int property_index(const std::string& name) {
    static const char* const kNames[] = {
        "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
        "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
        "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
        "_ymouse"};
    if (name.empty() || name[0] != '_') return -1;
    std::string l = lower(name);
    for (int i = 0; i < 22; ++i)
        if (l == kNames[i]) return i;
    return -1;
}

}  // namespace

// From version 7 on, names are case-sensitive; before that, every member key is stored lowercased,
// so "Foo" and "foo" in a version 6 movie reach the same member.
std::string Vm::key(const std::string& name) const { return version_ >= 7 ? name : lower(name); }

// The checks run in this order: a text field's "text", display members, field members, the
// underscore properties, then `_parent` and `_root`. Since `lookup` calls this before reading the
// member map, a stored member named "_x" is never seen through a clip.
bool Vm::get_clip_member(DisplayObject& d, const std::string& name, Value& out) {
    if (d.edit_text && name == "text") {
        out = make_string(d.text);
        return true;
    }
    if (get_display_member(*this, d, name, out)) return true;
    if (d.edit_text && get_field_member(*this, d, name, out)) return true;
    if (name.empty() || name[0] != '_') return false;
    int index = property_index(name);
    if (index >= 0) {
        out = get_property(d, index);
        return true;
    }
    std::string l = lower(name);
    if (l == "_parent") {
        out = d.parent ? clip_value(*d.parent) : Value{Undefined{}};
        return true;
    }
    if (l == "_root" || l == "_level0") {
        out = clip_value(stage_.root());
        return true;
    }
    return false;
}

// False for unknown names, so `set_member` stores them as ordinary members. `property_index`
// itself rejects names that lack the underscore.
bool Vm::set_clip_member(DisplayObject& d, const std::string& name, const Value& v) {
    if (d.edit_text && name == "text") {
        set_field_text(d, to_string(v, version_), true);
        return true;
    }
    if (set_display_member(*this, d, name, v)) return true;
    if (d.edit_text && set_field_member(*this, d, name, v)) return true;
    int index = property_index(name);
    if (index < 0) return false;
    set_property(d, index, v);
    return true;
}

// Walks at most 64 prototype links, so a cycle made through `__proto__` still ends. At each link
// the order is clip built-ins, own members, then a child clip or text field with that instance
// name, so a member variable hides a child of the same name.
bool Vm::lookup(Object* o, const std::string& name, Value& out, int) {
    std::string k = key(name);
    for (int i = 0; o && i < 64; ++i, o = o->proto) {
        DisplayObject* d = o->kind == Object::Kind::clip ? clip_of(o) : nullptr;
        if (d && get_clip_member(*d, name, out)) return true;
        if (auto it = o->members.find(k); it != o->members.end()) {
            out = it->second;
            return true;
        }
        if (d) {
            if (auto child = d->child_named(name, stage_.case_sensitive());
                child && (child->is_clip() || child->edit_text)) {
                out = clip_value(*child);
                return true;
            }
        }
    }
    return false;
}

// For a string, "length" counts units as `unit_count` does for the movie's version; other names
// come from `string_proto`. Numbers, booleans and undefined give undefined.
Value Vm::get_member(const Value& obj, const std::string& name) {
    if (auto* s = std::get_if<std::string>(&obj)) {
        if (key(name) == "length") return static_cast<double>(unit_count(*s, version_));
        Value out = Undefined{};
        if (string_proto) lookup(string_proto, name, out);
        return out;
    }
    Value out = Undefined{};
    if (Object* o = as_object(obj)) lookup(o, name, out);
    return out;
}

// Clip properties win over stored members. "__proto__", matched case-sensitively, replaces the
// chain, and a non-object value leaves the object with no prototype.
void Vm::set_member(Object* o, const std::string& name, Value v) {
    if (DisplayObject* d = o->kind == Object::Kind::clip ? clip_of(o) : nullptr)
        if (set_clip_member(*d, name, v)) return;
    if (name == "__proto__") {
        o->proto = as_object(v);
        return;
    }
    o->set(key(name), std::move(v));
}

// "/a/b", "../c", "_root.a.b", "this.a", "a" relative to the current target.
Value Vm::resolve_path(const std::string& path, Activation& act) {
    // Relative paths start at the current target, or at the root when that clip is gone.
    auto start = act.target.lock();
    DisplayObject* cur = start ? start.get() : &stage_.root();
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        cur = &stage_.root();
        i = 1;
    }
    bool first = true;
    // Using `<=` lets a last segment with no separator after it be read. Empty segments, as
    // between doubled separators, leave the current clip in place.
    while (i <= path.size() && cur) {
        std::size_t j = path.find_first_of("/.", i);
        if (j == std::string::npos) j = path.size();
        std::string seg = path.substr(i, j - i);
        // ".." is a slash-path parent, not two empty dot segments.
        if (j + 1 < path.size() && path[j] == '.' && path[j + 1] == '.' && seg.empty()) {
            j = path.find('/', j);
            if (j == std::string::npos) j = path.size();
            seg = "..";
        }
        std::string l = lower(seg);
        if (seg.empty()) {
        } else if (l == ".." || l == "_parent") {
            cur = cur->parent;
        } else if (l == "_root" || l == "_level0") {
            cur = &stage_.root();
        } else if (l == "this") {
            if (DisplayObject* d = clip_of(act.this_obj)) cur = d;
        } else if (auto child = cur->child_named(seg, stage_.case_sensitive())) {
            cur = child->is_clip() ? child.get() : nullptr;
        } else if (first) {
            cur = clip_of(get_variable(seg, act));
        } else {
            cur = nullptr;
        }
        first = false;
        i = j + 1;
    }
    return cur ? clip_value(*cur) : Value{Undefined{}};
}

// A clip value is its own target. An empty string means the current target, and any other string
// is resolved as a path.
DisplayObject* Vm::target_of(const Value& v, Activation& act) {
    if (DisplayObject* d = clip_of(v)) return d;
    std::string path = to_string(v, version_);
    if (path.empty()) {
        auto t = act.target.lock();
        return t ? t.get() : nullptr;
    }
    return clip_of(resolve_path(path, act));
}

// Forms are tried in this order: "path:var", slash paths, dotted names, the keywords, then the
// scope from innermost out, and last the global object. For example, "_root.a.b" reads "_root" and
// then members a and b.
Value Vm::get_variable(const std::string& name, Activation& act) {
    if (auto colon = name.rfind(':'); colon != std::string::npos) {
        DisplayObject* d = clip_of(resolve_path(name.substr(0, colon), act));
        return d ? get_member(clip_value(*d), name.substr(colon + 1)) : Value{Undefined{}};
    }
    if (name.find('/') != std::string::npos) return resolve_path(name, act);
    // A dot at the start or end does not count, so ".x" and "x." are looked up as whole names.
    if (auto dot = name.find('.'); dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        // Walked in a loop: a long dotted name must not recurse once per dot.
        Value cur = get_variable(name.substr(0, dot), act);
        while (dot != std::string::npos && error_.empty()) {
            std::size_t from = dot + 1;
            dot = name.find('.', from);
            cur = get_member(cur, name.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        }
        return cur;
    }
    std::string l = lower(name);
    if (l == "this") return act.this_obj ? Value{act.this_obj} : Value{Undefined{}};
    if (l == "_global") return global_;
    if (l == "_root" || l == "_level0") return clip_value(stage_.root());
    Value out = Undefined{};
    for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it)
        if (lookup(*it, name, out)) return out;
    lookup(global_, name, out);
    return out;
}

// Dotted names split at the last dot, so "a.b.c" reads "a.b" and sets its member c. A bare name is
// set in the innermost scope object that has it, directly or through its chain. Otherwise it goes
// to the outermost scope object, or to the global object when the scope is empty.
void Vm::set_variable(const std::string& name, Value v, Activation& act) {
    if (auto colon = name.rfind(':'); colon != std::string::npos) {
        if (DisplayObject* d = clip_of(resolve_path(name.substr(0, colon), act)))
            if (Object* o = clip_object(*d)) set_member(o, name.substr(colon + 1), std::move(v));
        return;
    }
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        if (Object* o = as_object(get_variable(name.substr(0, dot), act)))
            set_member(o, name.substr(dot + 1), std::move(v));
        return;
    }
    Value ignored;
    for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
        if ((*it)->members.count(key(name)) || lookup(*it, name, ignored)) {
            set_member(*it, name, std::move(v));
            return;
        }
    }
    set_member(act.scope.empty() ? global_ : act.scope.front(), name, std::move(v));
}

// With `only_declare`, an existing value is kept: `var x;` does not reset x. In the same way, a
// name is declared only when it is not already there.
void Vm::define_local(const std::string& name, Value v, Activation& act, bool only_declare) {
    // Timeline code declares on its clip, also inside a with block.
    Object* where = act.locals ? act.locals : (act.scope.empty() ? global_ : act.scope.front());
    if (only_declare && where->members.count(key(name))) return;
    set_member(where, name, std::move(v));
}

}  // namespace tavrin::swf::avm1
