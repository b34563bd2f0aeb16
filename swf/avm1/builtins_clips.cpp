// MovieClip methods that change the display list: createEmptyMovieClip,
// attachMovie, duplicateMovieClip, removeMovieClip, getNextHighestDepth,
// getDepth, getInstanceAtDepth, swapDepths; and Object.registerClass.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "avm1/vm.h"

namespace tavrin::swf::avm1 {
namespace {

// Script depths are the display list's less the base of scripted depths.
int list_depth(Vm& vm, const Value& v) {
    // A NaN or infinite depth becomes script depth 0, the list depth Stage::kScriptDepth itself.
    double d = to_number(v, vm.version());
    if (!std::isfinite(d)) return Stage::kScriptDepth;
    // The value is truncated toward zero and clamped so that adding kScriptDepth can never pass
    // 2130690044 or overflow an int. For example, 3.9 becomes kScriptDepth + 3, and -20000 becomes
    // kScriptDepth - 16384.
    return static_cast<int>(std::clamp(std::trunc(d), -16384.0, 2130690044.0 - Stage::kScriptDepth)) +
           Stage::kScriptDepth;
}

// A missing argument gives an empty string, not the text of undefined.
std::string arg_string(Vm& vm, std::span<const Value> args, std::size_t i) {
    return i < args.size() ? to_string(args[i], vm.version()) : std::string();
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A linkage name, as exported; names differ in case in many movies.
std::uint16_t exported(const Movie& movie, const std::string& name) {
    // An exact match wins. Otherwise the first name that matches ignoring case, in the map's
    // order, is used. 0 means no export, and every caller treats it as failure.
    if (auto it = movie.exports.find(name); it != movie.exports.end()) return it->second;
    for (const auto& [n, id] : movie.exports)
        if (lower(n) == lower(name)) return id;
    return 0;
}

// The new clip's object: the members of `init` copied onto it, then the
// constructor registered for its symbol run on it.
Value finish(Vm& vm, DisplayObject& d, const Value& init) {
    Object* self = vm.clip_object(d);
    if (!self) return Undefined{};
    // The init object's members are copied before the constructor runs, so the constructor already
    // sees them.
    if (Object* o = as_object(init))
        for (const auto& [k, v] : o->members) vm.set_member(self, k, v);
    // The registry is keyed by the symbol id in decimal, as register_class stores it. Id 0, used
    // by createEmptyMovieClip, never runs a constructor.
    Object* ctor = as_object(vm.get_member(vm.class_registry, std::to_string(d.character_id)));
    if (d.character_id && ctor && ctor->kind == Object::Kind::function) vm.call(ctor, self, {});
    // Errors the stage recorded while attaching or while the constructor ran are passed on to
    // vm.fail.
    if (!vm.stage().error().empty()) vm.fail(vm.stage().error());
    return self;
}

Value create_empty(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* parent = vm.clip_of(self);
    // createEmptyMovieClip(name, depth) attaches character id 0 and copies no init object.
    if (!parent || args.size() < 2) return Undefined{};
    auto d = vm.stage().attach(*parent, 0, list_depth(vm, args[1]), arg_string(vm, args, 0));
    return d ? finish(vm, *d, Undefined{}) : Value{Undefined{}};
}

Value attach_movie(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* parent = vm.clip_of(self);
    // attachMovie(linkage, name, depth[, init]). A linkage name that is not exported attaches
    // nothing.
    if (!parent || args.size() < 3) return Undefined{};
    std::uint16_t id = exported(vm.stage().movie(), arg_string(vm, args, 0));
    if (id == 0) return Undefined{};
    auto d = vm.stage().attach(*parent, id, list_depth(vm, args[2]), arg_string(vm, args, 1));
    return d ? finish(vm, *d, args.size() > 3 ? args[3] : Value{Undefined{}}) : Value{Undefined{}};
}

Value duplicate(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* clip = vm.clip_of(self);
    if (!clip || args.size() < 2) return Undefined{};
    // duplicateMovieClip(name, depth[, init]).
    auto d = vm.stage().duplicate(*clip, list_depth(vm, args[1]), arg_string(vm, args, 0));
    return d ? finish(vm, *d, args.size() > 2 ? args[2] : Value{Undefined{}}) : Value{Undefined{}};
}

// Only what scripts may place is removed: objects at scripted depths.
Value remove_clip(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* clip = vm.clip_of(self);
    // Clips below kScriptDepth were placed by the timeline and are left in place.
    if (clip && clip->depth >= Stage::kScriptDepth) vm.stage().remove_object(*clip);
    return Undefined{};
}

Value next_highest_depth(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* clip = vm.clip_of(self);
    if (!clip) return Undefined{};
    // Children are keyed by list depth in order, so rbegin is the highest. For example, no
    // children gives 0, and a top child at kScriptDepth + 4 gives 5. A result below kScriptDepth
    // is raised to it.
    int top = clip->children.empty() ? 0 : clip->children.rbegin()->first + 1;
    return static_cast<double>(std::max(top, Stage::kScriptDepth) - Stage::kScriptDepth);
}

Value get_depth(Vm& vm, const Value& self, std::span<const Value>) {
    DisplayObject* clip = vm.clip_of(self);
    // Timeline-placed clips report negative depths.
    return clip ? Value{static_cast<double>(clip->depth - Stage::kScriptDepth)} : Value{Undefined{}};
}

Value instance_at_depth(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* clip = vm.clip_of(self);
    if (!clip || args.empty()) return Undefined{};
    auto it = clip->children.find(list_depth(vm, args[0]));
    // Only clips and text fields are returned; any other object at that depth gives undefined.
    if (it == clip->children.end() || !(it->second->is_clip() || it->second->edit_text)) return Undefined{};
    return vm.clip_value(*it->second);
}

// swapDepths(depth) or swapDepths(sibling).
Value swap_depths(Vm& vm, const Value& self, std::span<const Value> args) {
    DisplayObject* clip = vm.clip_of(self);
    // A clip without a parent cannot swap.
    if (!clip || args.empty() || !clip->parent) return Undefined{};
    // A clip argument is swapped with only when it is a sibling; a clip under another parent does
    // nothing. Any other argument is taken as a depth.
    if (DisplayObject* other = vm.clip_of(args[0])) {
        if (other->parent == clip->parent) vm.stage().swap_depths(*clip, other->depth);
        return Undefined{};
    }
    vm.stage().swap_depths(*clip, list_depth(vm, args[0]));
    return Undefined{};
}

Value register_class(Vm& vm, const Value&, std::span<const Value> args) {
    // The call returns false for too few arguments or an unknown linkage name.
    if (args.size() < 2) return false;
    std::uint16_t id = exported(vm.stage().movie(), arg_string(vm, args, 0));
    if (id == 0) return false;
    // Any value is stored and replaces an earlier one for the same id, but finish calls it only
    // when it is a function.
    vm.class_registry->members[std::to_string(id)] = args[1];
    return true;
}

}  // namespace

void install_clip_builtins(Vm& vm) {
    // Methods go on the shared clip prototype, so every clip sees them.
    vm.class_registry = vm.make(Object::Kind::plain);
    auto method = [&vm](const char* name, NativeFn fn) { vm.clip_proto->members[vm.key(name)] = vm.make_native(fn); };
    method("createEmptyMovieClip", create_empty);
    method("attachMovie", attach_movie);
    method("duplicateMovieClip", duplicate);
    method("removeMovieClip", remove_clip);
    method("getNextHighestDepth", next_highest_depth);
    method("getDepth", get_depth);
    method("getInstanceAtDepth", instance_at_depth);
    method("swapDepths", swap_depths);
    // registerClass is added only when a global Object exists as an object.
    Object* object_ctor = as_object(vm.get_member(vm.global(), "Object"));
    if (object_ctor) object_ctor->members[vm.key("registerClass")] = vm.make_native(register_class);
}

}  // namespace tavrin::swf::avm1
