#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "avm1/value.h"

namespace tavrin::swf {
class DisplayObject;
class BitmapCanvas;
}  // namespace tavrin::swf

namespace tavrin::swf::avm1 {

class Vm;
// `self` is the value the method was called on: an object, or a string
// for the String methods.
using NativeFn = Value (*)(Vm& vm, const Value& self, std::span<const Value> args);

// A function defined by DefineFunction or DefineFunction2: a range of the
// action block it came from, plus what it needs to set up its activation.
struct FunctionDef final {
    std::shared_ptr<const std::vector<std::uint8_t>> code;
    std::size_t start = 0, end = 0;
    std::string name;
    std::vector<std::string> params;
    std::vector<std::uint8_t> param_registers;  // DefineFunction2 only; 0 = not in a register
    std::uint8_t register_count = 0;
    std::uint16_t flags = 0;
    bool v2 = false;
    std::shared_ptr<const std::vector<std::string>> constants;
};

struct Object final {
    enum class Kind : std::uint8_t { plain, function, date, clip, array };
    Kind kind = Kind::plain;
    std::unordered_map<std::string, Value> members;
    // Names in the order scripts first set them (some may be gone since):
    // for-in visits the newest first.
    std::vector<std::string> order;
    void set(std::string key, Value v);
    // The names to enumerate, newest last: names no script set first.
    std::vector<std::string> names_oldest_first() const;
    Object* proto = nullptr;
    // Functions
    std::shared_ptr<const FunctionDef> fn;
    NativeFn native = nullptr;
    std::vector<Object*> scope;              // captured scope chain
    std::weak_ptr<DisplayObject> base_clip;  // timeline the function was defined on
    // Dates
    double time = 0;
    // Movie clips
    std::weak_ptr<DisplayObject> clip;
    // flash.display.BitmapData
    std::shared_ptr<BitmapCanvas> canvas;
    bool marked = false;
};

// Owns every script object. Collection is mark and sweep from the roots the
// machine hands in; it only runs while no script is on the stack.
class Heap final {
public:
    explicit Heap(std::size_t max_objects) : max_(max_objects) {}
    // The built-in objects do not count against the scripts' limit.
    void exempt_current(std::size_t script_max) { max_ = objects_.size() + script_max; }
    Object* make(Object::Kind kind);  // nullptr when the limit is reached
    std::size_t size() const { return objects_.size(); }
    void collect(std::span<Object* const> roots);
    bool should_collect() const { return objects_.size() > std::min(2 * live_after_gc_ + 1024, max_ / 2); }

private:
    std::vector<std::unique_ptr<Object>> objects_;
    std::size_t max_;
    std::size_t live_after_gc_ = 0;
};

}  // namespace tavrin::swf::avm1
