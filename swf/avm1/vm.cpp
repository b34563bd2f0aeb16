#include "avm1/vm.h"

#include <chrono>
#include <cstdint>

#include "avm1/activation.h"
#include "tavrin/swf/player.h"

namespace tavrin::swf::avm1 {

void install_builtins(Vm& vm);

Vm::Vm(Stage& stage, const Clock& clock, const Limits& limits)
    : stage_(stage), clock_(clock), limits_(limits), version_(stage.movie().version), heap_(SIZE_MAX) {
    global_ = heap_.make(Object::Kind::plain);
    install_builtins(*this);
    heap_.exempt_current(limits.max_objects);
    start_ms_ = now_ms();
}

std::int64_t Vm::now_ms() const { return clock_.wall_ms ? clock_.wall_ms() : 0; }

std::int64_t Vm::steady_ms() const {
    if (clock_.steady_us) return clock_.steady_us() / 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Vm::local_offset_s(std::int64_t utc_ms) const { return clock_.local_offset_s ? clock_.local_offset_s(utc_ms) : 0; }

void Vm::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

Object* Vm::make(Object::Kind kind, Object* proto) {
    Object* o = heap_.make(kind);
    if (!o) {
        fail("scripts created more than " + std::to_string(limits_.max_objects) + " objects");
        return nullptr;
    }
    o->proto = proto ? proto : (kind == Object::Kind::plain ? object_proto : nullptr);
    return o;
}

Object* Vm::make_native(NativeFn fn) {
    Object* o = make(Object::Kind::function);
    if (o) o->native = fn;
    return o;
}

void Vm::charge(std::size_t bytes) {
    if (!stage_.budget().work(bytes)) fail(stage_.budget().exceeded());
}

void Vm::charge(const Value& copied) {
    if (auto* s = std::get_if<std::string>(&copied)) charge(s->size());
}

Value Vm::make_string(std::string s) {
    charge(s.size());
    if (s.size() > limits_.max_string_bytes) {
        fail("a script built a string longer than " + std::to_string(limits_.max_string_bytes) + " bytes");
        return Undefined{};
    }
    return s;
}

void Vm::push(Value v) {
    if (stack_.size() >= limits_.max_stack) {
        fail("script stack grew past " + std::to_string(limits_.max_stack) + " values");
        return;
    }
    // Most copies of a string end up here: variables, members, registers
    // and duplicates are read onto the stack.
    charge(v);
    stack_.push_back(std::move(v));
}

Value Vm::pop() {
    if (stack_.empty()) return Undefined{};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
}

Object* Vm::clip_object(DisplayObject& d) {
    if (!d.script) {
        d.script = make(Object::Kind::clip, d.edit_text && text_field_proto ? text_field_proto : clip_proto);
        if (d.script) d.script->clip = d.self;
        // A symbol with a registered class: its instances are of that class.
        if (d.script && d.character_id && class_registry) {
            auto it = class_registry->members.find(std::to_string(d.character_id));
            if (it != class_registry->members.end())
                if (Object* proto = as_object(get_member(it->second, "prototype"))) d.script->proto = proto;
        }
    }
    return d.script;
}

Value Vm::clip_value(DisplayObject& d) {
    Object* o = clip_object(d);
    return o ? Value{o} : Value{Undefined{}};
}

DisplayObject* Vm::clip_of(const Value& v) const {
    Object* o = as_object(v);
    if (!o || o->kind != Object::Kind::clip) return nullptr;
    auto d = o->clip.lock();
    return d && (d->parent || d.get() == &stage_.root()) ? d.get() : nullptr;
}

void Vm::run_block(const Code& code, DisplayObject& clip) {
    Activation act;
    Object* self = clip_object(clip);
    if (!self) return;
    act.this_obj = self;
    act.scope = {self};
    act.base = clip.self;
    act.target = clip.self;
    act.registers = &global_registers_;
    std::size_t base = stack_.size();
    run(code, 0, code->size(), act);
    stack_.resize(std::min(stack_.size(), base));
}

void Vm::run_queued_actions() {
    while (error_.empty() && stage_.has_actions()) {
        QueuedAction a = stage_.pop_action();
        auto clip = a.removed ? a.removed : a.clip.lock();
        if (!clip || !a.code) continue;
        if (++steps_ > limits_.max_actions_per_frame) {
            fail("scripts ran more than " + std::to_string(limits_.max_actions_per_frame) + " actions in one frame");
            return;
        }
        run_block(a.code, *clip);
        if (!stage_.error().empty()) fail(stage_.error());
    }
}

void Vm::run_enter_frame() {
    std::vector<std::weak_ptr<DisplayObject>> clips;
    std::vector<DisplayObject*> work{&stage_.root()};
    while (!work.empty()) {
        DisplayObject* d = work.back();
        work.pop_back();
        if (d->script || d->handles(ClipAction::enter_frame)) clips.push_back(d->self);
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
            if (it->second->is_clip()) work.push_back(it->second.get());
    }
    for (auto& w : clips) {
        if (!error_.empty()) return;
        auto d = w.lock();
        if (!d || (!d->parent && d.get() != &stage_.root())) continue;
        if (d->clip_actions) {
            // onClipEvent(enterFrame) first, then the onEnterFrame method.
            for (const auto& a : *d->clip_actions)
                if ((a.events & ClipAction::enter_frame) && a.code && error_.empty()) run_block(a.code, *d);
            run_queued_actions();
            if (!d->script || !error_.empty()) continue;
        }
        Value handler = get_member(d->script, "onEnterFrame");
        Object* fn = as_object(handler);
        if (fn && fn->kind == Object::Kind::function) call(fn, d->script, {});
        run_queued_actions();
    }
}

void Vm::collect_garbage(bool force) {
    if (!force && !heap_.should_collect()) return;
    std::vector<Object*> roots{global_,     date_proto,   object_proto,   clip_proto,
                               array_proto, string_proto, class_registry, text_field_proto};
    for (const Value& v : global_registers_)
        if (Object* o = as_object(v)) roots.push_back(o);
    add_interval_roots(roots);
    std::vector<const DisplayObject*> work{&stage_.root()};
    while (!work.empty()) {
        const DisplayObject* d = work.back();
        work.pop_back();
        if (d->script) roots.push_back(d->script);
        for (const auto& [depth, c] : d->children) work.push_back(c.get());
    }
    heap_.collect(roots);
}

}  // namespace tavrin::swf::avm1
