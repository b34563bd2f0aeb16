// The fetch-and-dispatch loop and the actions that carry operands.
#include <cmath>

#include "avm1/activation.h"
#include "tavrin/core/little_endian.h"

namespace tavrin::swf::avm1 {
namespace {
enum : std::uint8_t {
    kGotoFrame = 0x81, kGetUrl = 0x83, kStoreRegister = 0x87, kConstantPool = 0x88,
    kWaitForFrame = 0x8A, kSetTarget = 0x8B, kGotoLabel = 0x8C, kWaitForFrame2 = 0x8D,
    kDefineFunction2 = 0x8E, kWith = 0x94, kPush = 0x96, kJump = 0x99, kGetUrl2 = 0x9A,
    kDefineFunction = 0x9B, kIf = 0x9D, kCall = 0x9E, kGotoFrame2 = 0x9F,
};
}  // namespace

Value Vm::run(const Code& code, std::size_t start, std::size_t end, Activation& act) {
    const auto& bytes = *code;
    end = std::min(end, bytes.size());
    act.block_start = start;
    Value ret = Undefined{};
    std::size_t pc = start;
    while (pc < end && error_.empty()) {
        if (++steps_ > limits_.max_actions_per_frame) {
            fail("scripts ran more than " + std::to_string(limits_.max_actions_per_frame) +
                 " actions in one frame");
            break;
        }
        std::uint8_t op = bytes[pc];
        if (op == 0) break;
        std::size_t next = pc + 1;
        std::span<const std::uint8_t> body;
        if (op >= 0x80) {
            if (end - pc < 3) {
                fail("bad bytecode: action 0x" + std::to_string(op) + " is cut off");
                break;
            }
            std::size_t len = core::le16(&bytes[pc + 1]);
            if (len > end - pc - 3) {
                fail("bad bytecode: action at byte " + std::to_string(pc) + " runs past its block");
                break;
            }
            body = std::span(bytes).subspan(pc + 3, len);
            next = pc + 3 + len;
        }
        Reader r(body);
        std::size_t new_pc = next;
        if (!step(op, r, code, new_pc, next, end, act, ret)) break;
        // A jump out of the block ends it, as in other players.
        if (new_pc < start || new_pc > end) break;
        pc = new_pc;
    }
    return ret;
}

bool Vm::step(std::uint8_t op, Reader& body, const Code& code, std::size_t& pc, std::size_t next,
              std::size_t end, Activation& act, Value& ret) {
    switch (op) {
        case kPush: push_values(body, act); return true;
        case kConstantPool: {
            auto pool = std::make_shared<std::vector<std::string>>();
            std::size_t n = body.u16();
            if (n > body.remaining()) n = body.remaining();
            pool->reserve(n);
            for (std::size_t i = 0; i < n && !body.failed(); ++i) pool->push_back(body.cstring());
            act.constants = std::move(pool);
            return true;
        }
        case kStoreRegister: {
            std::size_t r = body.u8();
            if (act.registers && r < act.registers->size())
                (*act.registers)[r] = stack_.empty() ? Value{Undefined{}} : stack_.back();
            return true;
        }
        case kJump: pc = next + body.s16(); return true;
        case kIf: {
            std::int16_t off = body.s16();
            if (to_bool(pop(), version_)) pc = next + off;
            return true;
        }
        case kDefineFunction: case kDefineFunction2:
            define_function(body, code, next, pc, op == kDefineFunction2, act);
            if (pc > end) fail("bad bytecode: function body runs past its block");
            return true;
        case 0x3E:  // Return
            ret = pop();
            return false;
        case kGetUrl: case kWaitForFrame: case kWith: case kCall: case kWaitForFrame2:
            if (op == kCall || op == kWaitForFrame2) pop();
            return true;
        case kGetUrl2: pop(); pop(); return true;
        case kGotoFrame: case kSetTarget: case kGotoLabel: case kGotoFrame2:
            return step_timeline(op, body, act);
        default:
            if (op >= 0x80) return true;  // unknown actions with operands are skipped by length
            return step_simple(op, act);
    }
}

void Vm::push_values(Reader& body, Activation& act) {
    while (body.remaining() > 0 && error_.empty()) {
        std::uint8_t type = body.u8();
        switch (type) {
            case 0: push(make_string(body.cstring())); break;
            case 1: push(static_cast<double>(body.f32())); break;
            case 2: push(Null{}); break;
            case 3: push(Undefined{}); break;
            case 4: {
                std::size_t r = body.u8();
                bool ok = act.registers && r < act.registers->size();
                push(ok ? (*act.registers)[r] : Value{Undefined{}});
                break;
            }
            case 5: push(body.u8() != 0); break;
            case 6: push(body.f64_swapped()); break;
            case 7: push(static_cast<double>(body.s32())); break;
            case 8: case 9: {
                std::size_t i = type == 8 ? body.u8() : body.u16();
                bool ok = act.constants && i < act.constants->size();
                push(ok ? Value{(*act.constants)[i]} : Value{Undefined{}});
                break;
            }
            default:
                fail("bad bytecode: unknown push type " + std::to_string(type));
                return;
        }
        if (body.failed()) {
            fail("bad bytecode: Push is cut off");
            return;
        }
    }
}

void Vm::define_function(Reader& body, const Code& code, std::size_t next, std::size_t& pc, bool v2,
                         Activation& act) {
    auto def = std::make_shared<FunctionDef>();
    def->v2 = v2;
    def->code = code;
    def->name = body.cstring();
    std::size_t n = body.u16();
    if (v2) {
        def->register_count = body.u8();
        def->flags = body.u16();
    }
    for (std::size_t i = 0; i < n && !body.failed(); ++i) {
        if (v2) def->param_registers.push_back(body.u8());
        def->params.push_back(body.cstring());
    }
    std::size_t size = body.u16();
    if (body.failed()) {
        fail("bad bytecode: DefineFunction is cut off");
        return;
    }
    def->start = next;
    def->end = next + size;
    def->constants = act.constants;
    pc = def->end;
    Object* fn = make(Object::Kind::function);
    if (!fn) return;
    fn->fn = std::move(def);
    fn->scope = act.scope;
    fn->base_clip = act.base;
    Object* proto = make(Object::Kind::plain);
    if (!proto) return;
    fn->members[key("prototype")] = proto;
    const std::string& name = fn->fn->name;
    if (name.empty()) {
        push(fn);
    } else {
        define_local(name, fn, act, false);
    }
}

}  // namespace tavrin::swf::avm1
