#pragma once
// The AVM1 bytecode machine: runs frame actions and event handlers against
// the display list. Every limit it hits (actions per frame, stack, call
// depth, objects, string size, bad bytecode) stops it with an error.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "avm1/object.h"
#include "avm1/value.h"
#include "display/stage.h"
#include "parser/codes.h"
#include "parser/reader.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {
struct Clock;
}

namespace tavrin::swf::avm1 {

using Code = std::shared_ptr<const std::vector<std::uint8_t>>;

class Vm final {
public:
    Vm(Stage& stage, const Clock& clock, const Limits& limits);
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // Resets the per-frame action budget.
    void begin_frame() { steps_ = 0; }
    // Runs the frame actions the stage queued (and any queued while running).
    void run_queued_actions();
    // Calls the onEnterFrame member of every clip that has one.
    void run_enter_frame();
    // Calls the intervals that are due by the player's clock.
    void run_intervals();
    Value set_interval(std::span<const Value> args);
    Value clear_interval(std::span<const Value> args);
    void collect_garbage(bool force = false);
    // Shows the values of the variables that text fields are bound to.
    void update_bound_text();
    const std::string& error() const { return error_; }
    // Forgets a frame cut by time: its error and what it left on the stack.
    void drop_frame() {
        error_.clear();
        stack_.clear();
        call_depth_ = 0;
    }

    // Used by the built-in objects.
    int version() const { return version_; }
    Stage& stage() { return stage_; }
    std::int64_t now_ms() const;
    std::int64_t steady_ms() const;  // monotonic: intervals run on it
    int local_offset_s(std::int64_t utc_ms) const;
    Object* make(Object::Kind kind, Object* proto = nullptr);
    Object* make_native(NativeFn fn);
    Value call(Object* fn, const Value& self, std::span<const Value> args);
    Value call(Object* fn, Object* self, std::span<const Value> args) {
        return call(fn, self ? Value{self} : Value{Undefined{}}, args);
    }
    Object* clip_object(DisplayObject& d);
    // The clip's object as a value; undefined when the object limit stops its creation.
    Value clip_value(DisplayObject& d);
    DisplayObject* clip_of(const Value& v) const;
    Value get_member(const Value& obj, const std::string& name);
    // Sets what a text field shows (and the variable it is bound to, when
    // a script sets it).
    void set_field_text(DisplayObject& field, std::string text, bool from_script);
    void set_member(Object* obj, const std::string& name, Value v);
    std::string key(const std::string& name) const;
    void fail(std::string message);
    Value make_string(std::string s);
    // Counts bytes copied or allocated against the frame's work budget.
    void charge(std::size_t bytes);
    void charge(const Value& copied);
    Object* global() { return global_; }
    Object* date_proto = nullptr;
    Object* object_proto = nullptr;
    Object* clip_proto = nullptr;
    Object* array_proto = nullptr;
    Object* string_proto = nullptr;
    Object* text_field_proto = nullptr;
    Object* class_registry = nullptr;  // Object.registerClass: character id -> constructor
    // Pixels BitmapData objects may still take, over all of them.
    std::shared_ptr<std::size_t> bitmap_pixels_left;
    const Limits& limits() const { return limits_; }

private:
    struct Activation;
    friend struct Builtins;

    struct Interval final {
        Object* fn = nullptr;    // setInterval(function, ...)
        Object* self = nullptr;  // setInterval(object, "method", ...)
        std::string method;
        std::vector<Value> args;
        std::int64_t period_ms = 0;
        std::int64_t due_ms = 0;
    };
    void add_interval_roots(std::vector<Object*>& roots) const;

    void run_block(const Code& code, DisplayObject& clip);
    Value run(const Code& code, std::size_t start, std::size_t end, Activation& act);
    bool step(ActionCode op, Reader& body, const Code& code, std::size_t& pc, std::size_t next, std::size_t end,
              Activation& act, Value& ret);
    bool step_simple(ActionCode op, Activation& act);
    bool step_arith(ActionCode op);
    bool step_compare(ActionCode op);
    bool step_string(ActionCode op);
    bool step_timeline(ActionCode op, Reader& body, Activation& act);
    bool run_with(Reader& body, const Code& code, std::size_t& pc, std::size_t end, Activation& act, Value& ret);
    void push_values(Reader& body, Activation& act);
    void define_function(Reader& body, const Code& code, std::size_t next, std::size_t& pc, bool v2, Activation& act);
    void call_function(Activation& act);
    void call_method();
    void new_object(Activation& act, bool method);
    void goto_frame2(std::uint8_t flags, std::uint16_t bias, Activation& act);

    // Names
    Value get_variable(const std::string& name, Activation& act);
    void set_variable(const std::string& name, Value v, Activation& act);
    void define_local(const std::string& name, Value v, Activation& act, bool only_declare);
    bool lookup(Object* obj, const std::string& name, Value& out, int depth = 0);
    Value resolve_path(const std::string& path, Activation& act);
    Value get_property(DisplayObject& d, int index);
    void set_property(DisplayObject& d, int index, const Value& v);
    DisplayObject* target_of(const Value& v, Activation& act);
    bool get_clip_member(DisplayObject& d, const std::string& name, Value& out);
    bool set_clip_member(DisplayObject& d, const std::string& name, const Value& v);
    void show_variable(DisplayObject& field, DisplayObject& owner);
    Activation owner_activation(Object* self, DisplayObject& owner);

    // Stack
    void push(Value v);
    Value pop();
    double pop_number() { return to_number(pop(), version_); }
    std::string pop_string() { return to_string(pop(), version_); }

    Stage& stage_;
    const Clock& clock_;
    const Limits& limits_;
    int version_;
    Heap heap_;
    Object* global_ = nullptr;
    std::vector<Value> stack_;
    std::vector<Value> global_registers_{4};
    std::size_t steps_ = 0;
    int call_depth_ = 0;
    std::int64_t start_ms_ = 0;
    std::uint64_t rng_ = 0x9E3779B97F4A7C15ull;
    std::map<int, Interval> intervals_;
    int next_interval_id_ = 1;
    std::string error_;
};

}  // namespace tavrin::swf::avm1
