// Function calls, method calls and object construction.
#include <cmath>

#include "avm1/activation.h"

namespace tavrin::swf::avm1 {
// Nothing runs, and undefined comes back, when `fn` is null, is not a function, or an error from
// earlier in the frame still stands. Because the depth check sits before the native branch, native
// calls count toward `max_call_depth` too.
Value Vm::call(Object* fn, const Value& this_v, std::span<const Value> args) {
    if (!fn || fn->kind != Object::Kind::function || !error_.empty()) return Undefined{};
    if (call_depth_ >= limits_.max_call_depth) {
        fail("script calls nested deeper than " + std::to_string(limits_.max_call_depth));
        return Undefined{};
    }
    // Raises `call_depth_` for the whole call and lowers it on every return below, the early ones
    // included, so a call that fails partway cannot leave the depth raised.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& x) : d(x) { ++d; }
        ~DepthGuard() { --d; }
    } guard(call_depth_);
    // Natives get `this_v` as given, so a string receiver stays a string. Script functions below
    // get `this` only as an object.
    if (fn->native) return fn->native(*this, this_v, args);
    Object* self = as_object(this_v);
    if (!fn->fn) return Undefined{};
    // Arguments are copied into the callee's locals and its `arguments`.
    for (const Value& a : args) {
        charge(a);
        charge(a);
    }
    // `charge` can fail once the frame's budget is spent. The call then stops before it builds an
    // activation.
    if (!error_.empty()) return Undefined{};
    const FunctionDef& def = *fn->fn;

    // `base` and `target` are the clip the function was defined on. The scope is the closure's
    // captured chain with a fresh locals object pushed last, so name lookups, which walk the scope
    // from the back, try locals first.
    Activation act;
    act.this_obj = self;
    act.base = fn->base_clip;
    act.target = fn->base_clip;
    act.constants = def.constants;
    act.locals = make(Object::Kind::plain);
    if (!act.locals) return Undefined{};
    // With no prototype, a lookup in the locals object finds only what was stored there, never
    // members inherited along a chain.
    act.locals->proto = nullptr;
    act.scope = fn->scope;
    act.scope.push_back(act.locals);
    // A v2 function gets its declared register count, at least one. A v1 function gets four.
    act.own_registers.resize(def.v2 ? std::max<std::size_t>(def.register_count, 1) : 4);
    act.registers = &act.own_registers;

    Object* arguments = nullptr;
    // Indices go in as "0", "1", …, and `key` would leave them unchanged in any version. Only
    // "length" and "arguments" need it.
    if (!(def.v2 && (def.flags & kSuppressArguments))) {
        arguments = make(Object::Kind::array, array_proto);
        if (!arguments) return Undefined{};
        for (std::size_t i = 0; i < args.size(); ++i) arguments->members[std::to_string(i)] = args[i];
        arguments->members[key("length")] = static_cast<double>(args.size());
        act.locals->members[key("arguments")] = arguments;
    }
    // Each set flag takes the next register starting at 1, in the fixed order this, arguments,
    // super, root, parent, global. For example, with only the this and root flags set, this goes
    // to r1 and root to r2. Register 0 is never preloaded, and flags past the last register are
    // dropped.
    if (def.v2) {
        std::size_t r = 1;
        auto preload = [&](std::uint16_t flag, Value v) {
            if ((def.flags & flag) && r < act.own_registers.size()) act.own_registers[r++] = std::move(v);
        };
        auto root = clip_object(stage_.root());
        auto base = act.base.lock();
        // Undefined when the defining clip is gone or has no parent.
        Value parent = base && base->parent ? clip_value(*base->parent) : Value{Undefined{}};
        preload(kPreloadThis, self ? Value{self} : Value{Undefined{}});
        preload(kPreloadArguments, arguments ? Value{arguments} : Value{Undefined{}});
        preload(kPreloadSuper, Undefined{});
        preload(kPreloadRoot, root ? Value{root} : Value{Undefined{}});
        preload(kPreloadParent, parent);
        preload(kPreloadGlobal, global_);
    }
    // Missing arguments become undefined, and extra ones are reachable only through `arguments`. A
    // v2 parameter with a nonzero register goes into that register; any other parameter becomes a
    // local under its key.
    for (std::size_t i = 0; i < def.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value{Undefined{}};
        std::size_t reg = def.v2 ? def.param_registers[i] : 0;
        if (reg != 0 && reg < act.own_registers.size()) act.own_registers[reg] = std::move(v);
        else act.locals->members[key(def.params[i])] = std::move(v);
    }
    // After the body runs, whatever it left above the entry height is trimmed. The stack is never
    // grown back if the body popped below that height.
    std::size_t base = stack_.size();
    Value ret = run(def.code, def.start, def.end, act);
    stack_.resize(std::min(stack_.size(), base));
    return ret;
}

namespace {
// Takes the arguments from the stack top, so the first argument is the topmost value. A negative,
// NaN or infinite count gives none, and a count is capped at the stack size: a count of 5 with 3
// values yields 3.
std::vector<Value> pop_args(Vm& vm, std::vector<Value>& stack, double count) {
    std::size_t n = count > 0 && std::isfinite(count)
                        ? static_cast<std::size_t>(std::min(count, static_cast<double>(stack.size())))
                        : 0;
    std::vector<Value> args;
    args.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        args.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    (void)vm;
    return args;
}
}  // namespace

// Pops the name first, then the argument count, then the arguments. `this` is the object of the
// activation's base clip, or null when that clip is gone.
void Vm::call_function(Activation& act) {
    std::string name = pop_string();
    std::vector<Value> args = pop_args(*this, stack_, pop_number());
    Object* fn = as_object(get_variable(name, act));
    auto base = act.base.lock();
    Object* self = base ? clip_object(*base) : nullptr;
    push(call(fn, self, args));
}

// An undefined or empty method name calls `obj` itself as the function, with no `this`.
void Vm::call_method() {
    Value name = pop();
    Value obj = pop();
    std::vector<Value> args = pop_args(*this, stack_, pop_number());
    std::string n = to_string(name, version_);
    if (is_undefined(name) || n.empty()) {
        push(call(as_object(obj), nullptr, args));
        return;
    }
    Object* method = as_object(get_member(obj, n));
    // Strings are not boxed: their methods get the string itself.
    Value self = Undefined{};
    if (std::holds_alternative<std::string>(obj)) self = std::move(obj);
    else if (Object* o = as_object(obj)) self = o;
    push(call(method, self, args));
}

// The new object takes the constructor's `prototype` member, or `object_proto` when that is not an
// object. A non-function constructor pushes undefined.
void Vm::new_object(Activation& act, bool method) {
    Value ctor_value;
    if (method) {
        Value name = pop();
        Value obj = pop();
        std::string n = to_string(name, version_);
        ctor_value = is_undefined(name) || n.empty() ? obj : get_member(obj, n);
    } else {
        ctor_value = get_variable(pop_string(), act);
    }
    std::vector<Value> args = pop_args(*this, stack_, pop_number());
    Object* ctor = as_object(ctor_value);
    if (!ctor || ctor->kind != Object::Kind::function) {
        push(Undefined{});
        return;
    }
    Object* proto = as_object(get_member(ctor, "prototype"));
    Object* obj = make(Object::Kind::plain, proto ? proto : object_proto);
    if (!obj) return;
    obj->members[key("constructor")] = ctor;
    Value made = call(ctor, obj, args);
    // Built-in constructors (Date, Array) hand back the object they made.
    Object* native_made = ctor->native ? as_object(made) : nullptr;
    push(native_made ? Value{native_made} : Value{obj});
}

}  // namespace tavrin::swf::avm1
