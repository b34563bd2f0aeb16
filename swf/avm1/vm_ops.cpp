// Actions without operands: stack shuffles, arithmetic, comparisons,
// strings, and the ones that reach into names and objects.
#include <algorithm>
#include <cmath>
#include <limits>

#include "avm1/activation.h"

namespace tavrin::swf::avm1 {
namespace {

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

Value less_than(const Value& a, const Value& b, int version) {
    auto* sa = std::get_if<std::string>(&a);
    auto* sb = std::get_if<std::string>(&b);
    if (sa && sb) return *sa < *sb;
    double x = to_number(a, version), y = to_number(b, version);
    if (std::isnan(x) || std::isnan(y)) return Undefined{};
    return x < y;
}

}  // namespace

bool Vm::step_arith(std::uint8_t op) {
    if (op == 0x47) {  // Add2
        Value b = pop(), a = pop();
        if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b)) {
            push(make_string(to_string(a, version_) + to_string(b, version_)));
        } else {
            push(to_number(a, version_) + to_number(b, version_));
        }
        return true;
    }
    if (op == 0x50 || op == 0x51) {
        push(pop_number() + (op == 0x50 ? 1.0 : -1.0));
        return true;
    }
    bool binary = (op >= 0x0A && op <= 0x0D) || op == 0x3F || (op >= 0x60 && op <= 0x65);
    if (!binary) return false;
    double b = pop_number(), a = pop_number();
    switch (op) {
        case 0x0A: push(a + b); break;
        case 0x0B: push(a - b); break;
        case 0x0C: push(a * b); break;
        case 0x0D:
            if (b == 0 && version_ < 5) push(std::string("#ERROR#"));
            else push(a / b);
            break;
        case 0x3F: push(std::fmod(a, b)); break;
        case 0x60: push(static_cast<double>(to_int32(a) & to_int32(b))); break;
        case 0x61: push(static_cast<double>(to_int32(a) | to_int32(b))); break;
        case 0x62: push(static_cast<double>(to_int32(a) ^ to_int32(b))); break;
        case 0x63: push(static_cast<double>(static_cast<std::int32_t>(
                           static_cast<std::uint32_t>(to_int32(a)) << (to_int32(b) & 31)))); break;
        case 0x64: push(static_cast<double>(to_int32(a) >> (to_int32(b) & 31))); break;
        case 0x65: push(static_cast<double>(static_cast<std::uint32_t>(to_int32(a)) >> (to_int32(b) & 31))); break;
        default: return false;
    }
    return true;
}

bool Vm::step_compare(std::uint8_t op) {
    switch (op) {
        case 0x0E: { double b = pop_number(), a = pop_number(); push(a == b); return true; }
        case 0x0F: { double b = pop_number(), a = pop_number(); push(a < b); return true; }
        case 0x10: { bool b = to_bool(pop(), version_), a = to_bool(pop(), version_); push(a && b); return true; }
        case 0x11: { bool b = to_bool(pop(), version_), a = to_bool(pop(), version_); push(a || b); return true; }
        case 0x12: push(!to_bool(pop(), version_)); return true;
        case 0x48: { Value b = pop(), a = pop(); push(less_than(a, b, version_)); return true; }
        case 0x67: { Value b = pop(), a = pop(); push(less_than(b, a, version_)); return true; }
        case 0x49: { Value b = pop(), a = pop(); push(loose_equals(a, b, version_)); return true; }
        case 0x66: {
            Value b = pop(), a = pop();
            if (auto* x = std::get_if<double>(&a); x && std::holds_alternative<double>(b))
                push(*x == std::get<double>(b));
            else
                push(a == b);
            return true;
        }
        default: return false;
    }
}

bool Vm::step_string(std::uint8_t op) {
    switch (op) {
        case 0x13: { std::string b = pop_string(), a = pop_string(); push(a == b); return true; }
        case 0x29: { std::string b = pop_string(), a = pop_string(); push(a < b); return true; }
        case 0x68: { std::string b = pop_string(), a = pop_string(); push(a > b); return true; }
        case 0x14: case 0x31: push(static_cast<double>(pop_string().size())); return true;
        case 0x21: { std::string b = pop_string(), a = pop_string(); push(make_string(a + b)); return true; }
        case 0x15: case 0x35: {
            double count = pop_number(), index = pop_number();
            std::string s = pop_string();
            double from = std::isnan(index) ? 0 : std::max(0.0, index - 1);
            double len = std::isnan(count) ? 0 : std::max(0.0, count);
            if (from >= static_cast<double>(s.size())) push(std::string());
            else push(s.substr(static_cast<std::size_t>(from),
                               static_cast<std::size_t>(std::min(len, static_cast<double>(s.size())))));
            return true;
        }
        case 0x32: case 0x36: {
            std::string s = pop_string();
            push(s.empty() ? 0.0 : static_cast<double>(static_cast<unsigned char>(s[0])));
            return true;
        }
        case 0x33: case 0x37: push(std::string(1, static_cast<char>(to_int32(pop_number()) & 0xFF))); return true;
        default: return false;
    }
}

bool Vm::step_simple(std::uint8_t op, Activation& act) {
    if (step_arith(op) || step_compare(op) || step_string(op)) return error_.empty();
    switch (op) {
        case 0x17: pop(); break;
        case 0x4C: push(stack_.empty() ? Value{Undefined{}} : Value{stack_.back()}); break;
        case 0x4D: { Value b = pop(), a = pop(); push(std::move(b)); push(std::move(a)); break; }
        case 0x18: { double d = pop_number(); push(std::isnan(d) ? 0.0 : std::trunc(d)); break; }
        case 0x4A: push(pop_number()); break;
        case 0x4B: push(pop_string()); break;
        case 0x44: push(type_of(pop())); break;
        case 0x1C: { std::string n = pop_string(); push(get_variable(n, act)); break; }
        case 0x1D: { Value v = pop(); set_variable(pop_string(), std::move(v), act); break; }
        case 0x3C: { Value v = pop(); define_local(pop_string(), std::move(v), act, false); break; }
        case 0x41: define_local(pop_string(), Undefined{}, act, true); break;
        case 0x4E: { std::string n = pop_string(); Value o = pop(); push(get_member(o, n)); break; }
        case 0x4F: {
            Value v = pop();
            std::string n = pop_string();
            if (Object* o = as_object(pop())) set_member(o, n, std::move(v));
            break;
        }
        case 0x3A: { std::string n = pop_string(); Object* o = as_object(pop()); push(o && o->members.erase(key(n)) > 0); break; }
        case 0x3B: { std::string n = pop_string(); push(!act.scope.empty() && act.scope.back()->members.erase(key(n)) > 0); break; }
        case 0x3D: call_function(act); break;
        case 0x52: call_method(); break;
        case 0x40: new_object(act, false); break;
        case 0x53: new_object(act, true); break;
        case 0x42: {
            double n = pop_number();
            std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(stack_.size()))) : 0;
            Object* a = make(Object::Kind::array, array_proto);
            for (std::size_t i = 0; i < count && a; ++i) a->members[std::to_string(i)] = pop();
            if (a) a->members[key("length")] = static_cast<double>(count);
            push(a ? Value{a} : Value{Undefined{}});
            break;
        }
        case 0x43: {
            double n = pop_number();
            std::size_t count = n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(stack_.size()))) : 0;
            Object* o = make(Object::Kind::plain);
            for (std::size_t i = 0; i < count; ++i) {
                Value v = pop();
                std::string k = pop_string();
                if (o) o->members[key(k)] = std::move(v);
            }
            push(o ? Value{o} : Value{Undefined{}});
            break;
        }
        case 0x46: case 0x55: {
            Value v = pop();
            Object* o = op == 0x55 ? as_object(v) : as_object(get_variable(to_string(v, version_), act));
            push(Null{});
            if (o)
                for (const auto& [k, m] : o->members) push(k);
            break;
        }
        case 0x45: { DisplayObject* d = clip_of(pop()); push(d ? Value{d->target_path()} : Value{Undefined{}}); break; }
        case 0x54: {
            Value ctor = pop();
            Object* o = as_object(pop());
            Object* proto = as_object(get_member(ctor, "prototype"));
            bool found = false;
            for (int i = 0; o && o->proto && i < 64 && !found; ++i, o = o->proto) found = o->proto == proto;
            push(found);
            break;
        }
        case 0x2B: { Value o = pop(); pop(); push(std::move(o)); break; }
        case 0x2C: { double n = pop_number(); pop(); for (int i = 0; i < n && i < 256; ++i) pop(); break; }
        case 0x69: pop(); pop(); break;
        case 0x30: {
            double n = pop_number();
            std::int32_t max = to_int32(n);
            rng_ ^= rng_ << 13;
            rng_ ^= rng_ >> 7;
            rng_ ^= rng_ << 17;
            push(max > 0 ? static_cast<double>(rng_ % static_cast<std::uint64_t>(max)) : 0.0);
            break;
        }
        case 0x34: push(static_cast<double>(now_ms() - start_ms_)); break;
        case 0x26: pop(); break;                       // Trace: no output channel
        case 0x24: {                                   // CloneSprite: duplicateMovieClip(source, name, depth)
            double depth = pop_number();
            std::string name = pop_string();
            DisplayObject* source = target_of(pop(), act);
            if (source && std::isfinite(depth))
                stage_.duplicate(*source, static_cast<int>(std::clamp(depth, -1e9, 2e9)), name);
            break;
        }
        case 0x25:                                     // RemoveSprite: removeMovieClip(target)
            if (DisplayObject* d = target_of(pop(), act); d && d->depth >= Stage::kScriptDepth) stage_.remove_object(*d);
            break;
        case 0x27: {                                   // StartDrag
            pop(); pop();
            if (to_bool(pop(), version_)) { pop(); pop(); pop(); pop(); }
            break;
        }
        case 0x2A: pop(); act.finished = true; return false;  // Throw: ends the code
        case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x20: case 0x22:
        case 0x23: case 0x28: {
            Reader none({});
            return step_timeline(op, none, act);
        }
        default: break;                                // unknown: ignored, as players do
    }
    return error_.empty();
}

}  // namespace tavrin::swf::avm1
