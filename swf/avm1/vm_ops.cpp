// Actions without operands: stack shuffles, arithmetic, comparisons,
// strings, and the ones that reach into names and objects.
#include <algorithm>
#include <cmath>
#include <limits>

#include "avm1/activation.h"

namespace tavrin::swf::avm1 {
namespace {

// Undefined and null equal each other and nothing else. Same-typed values compare directly, so NaN
// never equals NaN. Mixed types are false if either side is a non-Date object; otherwise both
// sides are converted to numbers, so "5" and 5 are equal.
bool loose_equals(const Value& a, const Value& b, int version) {
    auto nullish = [](const Value& v) { return is_undefined(v) || std::holds_alternative<Null>(v); };
    if (nullish(a) || nullish(b)) return nullish(a) && nullish(b);
    if (a.index() == b.index()) {
        if (auto* x = std::get_if<double>(&a)) return *x == std::get<double>(b);
        return a == b;
    }
    Object* oa = as_object(a);
    Object* ob = as_object(b);
    if ((oa && oa->kind != Object::Kind::date) || (ob && ob->kind != Object::Kind::date)) return false;
    return to_number(a, version) == to_number(b, version);
}

// Two strings compare by bytes; anything else compares as numbers. A NaN on either side gives
// undefined, not false, as with "a" < 1.
Value less_than(const Value& a, const Value& b, int version) {
    auto* sa = std::get_if<std::string>(&a);
    auto* sb = std::get_if<std::string>(&b);
    if (sa && sb) return *sa < *sb;
    double x = to_number(a, version), y = to_number(b, version);
    if (std::isnan(x) || std::isnan(y)) return Undefined{};
    return x < y;
}

}  // namespace

// Returns false for actions it does not handle, so `step_simple` can try the next group. Add2
// concatenates when either side is a string, so 1 and "2" give "12"; otherwise it adds numbers.
bool Vm::step_arith(ActionCode op) {
    using enum ActionCode;
    if (op == Add2) {
        Value b = pop(), a = pop();
        if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
            push(make_string(to_string(a, version_) + to_string(b, version_)));
        } else {
            push(to_number(a, version_) + to_number(b, version_));
        }
        return true;
    }
    if (op == Increment || op == Decrement) {
        push(pop_number() + (op == Increment ? 1.0 : -1.0));
        return true;
    }
    switch (op) {
        case Add:
        case Subtract:
        case Multiply:
        case Divide:
        case Modulo:
        case BitAnd:
        case BitOr:
        case BitXor:
        case BitLShift:
        case BitRShift:
        case BitURShift: break;
        default: return false;
    }
    // The right operand is on top and is popped first. For example, pushing 7 and then 2 before
    // Subtract gives 5.
    double b = pop_number(), a = pop_number();
    switch (op) {
        case Add: push(a + b); break;
        case Subtract: push(a - b); break;
        case Multiply: push(a * b); break;
        case Divide:
            // Before version 5, dividing by zero pushes the string "#ERROR#". From version 5 on,
            // it gives infinity or NaN by IEEE rules.
            if (b == 0 && version_ < 5) push(std::string("#ERROR#"));
            else push(a / b);
            break;
        case Modulo: push(std::fmod(a, b)); break;
        case BitAnd: push(static_cast<double>(to_int32(a) & to_int32(b))); break;
        case BitOr: push(static_cast<double>(to_int32(a) | to_int32(b))); break;
        case BitXor: push(static_cast<double>(to_int32(a) ^ to_int32(b))); break;
        // Shift counts keep only their low 5 bits, so a shift by 33 shifts by 1. The left shift is
        // done unsigned and read back as int32, so 1 << 31 gives -2147483648.
        case BitLShift:
            push(static_cast<double>(
                static_cast<std::int32_t>(static_cast<std::uint32_t>(to_int32(a)) << (to_int32(b) & 31))));
            break;
        case BitRShift: push(static_cast<double>(to_int32(a) >> (to_int32(b) & 31))); break;
        // The result is unsigned, so -1 >>> 0 gives 4294967295.
        case BitURShift:
            push(static_cast<double>(static_cast<std::uint32_t>(to_int32(a)) >> (to_int32(b) & 31)));
            break;
        default: return false;
    }
    return true;
}

// Equals and Less convert both sides to numbers, and Less gives false on NaN. Less2 and Greater go
// through `less_than`; Greater swaps the operands.
bool Vm::step_compare(ActionCode op) {
    using enum ActionCode;
    switch (op) {
        case Equals: {
            double b = pop_number(), a = pop_number();
            push(a == b);
            return true;
        }
        case Less: {
            double b = pop_number(), a = pop_number();
            push(a < b);
            return true;
        }
        // Both operands are already popped and converted, so nothing is short-circuited here.
        case And: {
            bool b = to_bool(pop(), version_), a = to_bool(pop(), version_);
            push(a && b);
            return true;
        }
        case Or: {
            bool b = to_bool(pop(), version_), a = to_bool(pop(), version_);
            push(a || b);
            return true;
        }
        case Not: push(!to_bool(pop(), version_)); return true;
        case Less2: {
            Value b = pop(), a = pop();
            push(less_than(a, b, version_));
            return true;
        }
        case Greater: {
            Value b = pop(), a = pop();
            push(less_than(b, a, version_));
            return true;
        }
        case Equals2: {
            Value b = pop(), a = pop();
            push(loose_equals(a, b, version_));
            return true;
        }
        case StrictEquals: {
            Value b = pop(), a = pop();
            // Two numbers compare numerically. Every other pair must match in type and value, so 1
            // and "1" differ.
            if (auto* x = std::get_if<double>(&a); x && std::holds_alternative<double>(b))
                push(*x == std::get<double>(b));
            else push(a == b);
            return true;
        }
        default: return false;
    }
}

// The comparisons use bytes. Both length actions count bytes, not characters.
bool Vm::step_string(ActionCode op) {
    using enum ActionCode;
    switch (op) {
        case StringEquals: {
            std::string b = pop_string(), a = pop_string();
            push(a == b);
            return true;
        }
        case StringLess: {
            std::string b = pop_string(), a = pop_string();
            push(a < b);
            return true;
        }
        case StringGreater: {
            std::string b = pop_string(), a = pop_string();
            push(a > b);
            return true;
        }
        case StringLength:
        case MBStringLength: push(static_cast<double>(pop_string().size())); return true;
        case StringAdd: {
            std::string b = pop_string(), a = pop_string();
            push(make_string(a + b));
            return true;
        }
        // The index is 1-based: "hello" with index 2 and count 3 starts at 1 and gives "ell". An
        // index of 1 or below, or NaN, starts at 0; a start past the end gives an empty string;
        // `substr` cuts a count that overruns the end.
        case StringExtract:
        case MBStringExtract: {
            double count = pop_number(), index = pop_number();
            std::string s = pop_string();
            double from = std::isnan(index) ? 0 : std::max(0.0, index - 1);
            double len = std::isnan(count) ? 0 : std::max(0.0, count);
            if (from >= static_cast<double>(s.size())) push(std::string());
            else
                push(s.substr(static_cast<std::size_t>(from),
                              static_cast<std::size_t>(std::min(len, static_cast<double>(s.size())))));
            return true;
        }
        // The first byte, read as 0–255. An empty string gives 0.
        case CharToAscii:
        case MBCharToAscii: {
            std::string s = pop_string();
            push(s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])));
            return true;
        }
        case AsciiToChar:
        // Only the low 8 bits are kept, so 321 gives "A" (65).
        case MBAsciiToChar: push(std::string(1, static_cast<char>(to_int32(pop_number()) & 0xFF))); return true;
        default: return false;
    }
}

// Returns true to go on with the code: false after an error, after Throw, or when a timeline
// action says to stop.
bool Vm::step_simple(ActionCode op, Activation& act) {
    if (step_arith(op) || step_compare(op) || step_string(op)) return error_.empty();
    using enum ActionCode;
    switch (op) {
        case Pop: pop(); break;
        // On an empty stack this pushes undefined.
        case PushDuplicate: push(stack_.empty() ? Value{Undefined{}} : Value{stack_.back()}); break;
        case StackSwap: {
            Value b = pop(), a = pop();
            push(std::move(b));
            push(std::move(a));
            break;
        }
        // Truncates toward zero, so -2.7 gives -2. NaN gives 0.
        case ToInteger: {
            double d = pop_number();
            push(std::isnan(d) ? 0.0 : std::trunc(d));
            break;
        }
        case ToNumber: push(pop_number()); break;
        case ToString: push(pop_string()); break;
        case TypeOf: push(type_of(pop())); break;
        case GetVariable: {
            std::string n = pop_string();
            push(get_variable(n, act));
            break;
        }
        case SetVariable: {
            Value v = pop();
            set_variable(pop_string(), std::move(v), act);
            break;
        }
        case DefineLocal: {
            Value v = pop();
            define_local(pop_string(), std::move(v), act, false);
            break;
        }
        case DefineLocal2: define_local(pop_string(), Undefined{}, act, true); break;
        case GetMember: {
            std::string n = pop_string();
            Value o = pop();
            push(get_member(o, n));
            break;
        }
        case SetMember: {
            Value v = pop();
            std::string n = pop_string();
            if (Object* o = as_object(pop())) set_member(o, n, std::move(v));
            break;
        }
        // Only an own member is removed; prototypes are left alone. Delete2 looks only in the
        // innermost scope object.
        case Delete: {
            std::string n = pop_string();
            Object* o = as_object(pop());
            push(o && o->members.erase(key(n)) > 0);
            break;
        }
        case Delete2: {
            std::string n = pop_string();
            push(!act.scope.empty() && act.scope.back()->members.erase(key(n)) > 0);
            break;
        }
        case CallFunction: call_function(act); break;
        case CallMethod: call_method(); break;
        case NewObject: new_object(act, false); break;
        case NewMethod: new_object(act, true); break;
        // The first value popped becomes element 0. The count is capped at the stack size, and
        // elements are still popped when `make` fails.
        case InitArray: {
            double n = pop_number();
            std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(stack_.size()))) : 0;
            Object* a = make(Object::Kind::array, array_proto);
            for (std::size_t i = 0; i < count && a; ++i) a->members[std::to_string(i)] = pop();
            if (a) a->members[key("length")] = static_cast<double>(count);
            push(a ? Value{a} : Value{Undefined{}});
            break;
        }
        // Each entry pops its value first, then its name.
        case InitObject: {
            double n = pop_number();
            std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(stack_.size()))) : 0;
            Object* o = make(Object::Kind::plain);
            for (std::size_t i = 0; i < count; ++i) {
                Value v = pop();
                std::string k = pop_string();
                if (o) o->set(key(k), std::move(v));
            }
            push(o ? Value{o} : Value{Undefined{}});
            break;
        }
        // Enumerate reads a variable by name, while Enumerate2 takes the object itself. The Null
        // pushed first marks where the names end.
        case Enumerate:
        case Enumerate2: {
            Value v = pop();
            Object* o = op == Enumerate2 ? as_object(v) : as_object(get_variable(to_string(v, version_), act));
            push(Null{});
            // Pushed oldest first: the loop takes the newest first.
            if (o)
                for (auto& k : o->names_oldest_first()) push(std::move(k));
            break;
        }
        case TargetPath: {
            DisplayObject* d = clip_of(pop());
            push(d ? Value{d->target_path()} : Value{Undefined{}});
            break;
        }
        // Only the object's prototypes are compared, not the object itself, for up to 64 links.
        case InstanceOf: {
            Value ctor = pop();
            Object* o = as_object(pop());
            Object* proto = as_object(get_member(ctor, "prototype"));
            bool found = false;
            for (int i = 0; o && o->proto && i < 64 && !found; ++i, o = o->proto) found = o->proto == proto;
            push(found);
            break;
        }
        // Pops the object, then the constructor, and pushes the object back unchanged.
        case CastOp: {
            Value o = pop();
            pop();
            push(std::move(o));
            break;
        }
        // Pops the count, the constructor and up to 256 interfaces, and pushes nothing.
        case ImplementsOp: {
            double n = pop_number();
            pop();
            for (int i = 0; i < n && i < 256; ++i) pop();
            break;
        }
        case Extends:
            pop();
            pop();
            break;
        // A xorshift step with shifts 13, 7 and 17. The result falls in 0 to max−1, and a max of 0
        // or less gives 0.
        case RandomNumber: {
            double n = pop_number();
            std::int32_t max = to_int32(n);
            rng_ ^= rng_ << 13;
            rng_ ^= rng_ >> 7;
            rng_ ^= rng_ << 17;
            push(max > 0 ? static_cast<double>(rng_ % static_cast<std::uint64_t>(max)) : 0.0);
            break;
        }
        // Milliseconds since `start_ms_`, by the wall clock from `now_ms`.
        case GetTime: push(static_cast<double>(now_ms() - start_ms_)); break;
        case Trace: pop(); break;  // no output channel
        // The depth is clamped into int range. A NaN or infinite depth, or a source that is not
        // found, clones nothing.
        case CloneSprite: {        // duplicateMovieClip(source, name, depth)
            double depth = pop_number();
            std::string name = pop_string();
            DisplayObject* source = target_of(pop(), act);
            if (source && std::isfinite(depth))
                stage_.duplicate(*source, static_cast<int>(std::clamp(depth, -1e9, 2e9)), name);
            break;
        }
        // Only clips at or above `Stage::kScriptDepth`, the ones scripts placed, can be removed.
        case RemoveSprite:  // removeMovieClip(target)
            if (DisplayObject* d = target_of(pop(), act); d && d->depth >= Stage::kScriptDepth)
                stage_.remove_object(*d);
            break;
        // Pops the target and the lock flag. When the third value, the constrain flag, is true,
        // the four bounds follow and are popped too.
        case StartDrag: {
            pop();
            pop();
            if (to_bool(pop(), version_)) {
                pop();
                pop();
                pop();
                pop();
            }
            break;
        }
        case Throw:
            pop();
            act.finished = true;
            return false;  // ends the code
        // These take no operands, so they go to `step_timeline` with an empty reader.
        case NextFrame:
        case PreviousFrame:
        case Play:
        case Stop:
        case ToggleQuality:
        case StopSounds:
        case SetTarget2:
        case GetProperty:
        case SetProperty:
        case EndDrag: {
            Reader none({});
            return step_timeline(op, none, act);
        }
        default: break;  // unknown: ignored, as players do
    }
    return error_.empty();
}

}  // namespace tavrin::swf::avm1
