// The fetch-and-dispatch loop and the actions that carry operands.
#include <cmath>
#include <cstdio>

#include "avm1/activation.h"
#include "tavrin/core/little_endian.h"

namespace tavrin::swf::avm1 {
// Runs bytecode from start up to end, with end clamped to the code's size, and returns the value
// given by a Return, or undefined if none runs. The loop stops on End, on any failure recorded in
// error_, when step returns false, or when a jump lands outside [start, end].
Value Vm::run(const Code& code, std::size_t start, std::size_t end, Activation& act) {
    const auto& bytes = *code;
    end = std::min(end, bytes.size());
    // The activation records the start of the block currently being run; a nested with block
    // overwrites it with its own start.
    act.block_start = start;
    Value ret = Undefined{};
    std::size_t pc = start;
    while (pc < end && error_.empty()) {
        // steps_ lives on the Vm, so nested run calls for with blocks add to one shared count.
        if (++steps_ > limits_.max_actions_per_frame) {
            fail("scripts ran more than " + std::to_string(limits_.max_actions_per_frame) + " actions in one frame");
            break;
        }
        // The clock is checked only when the low ten bits of the count are zero, once every 1024
        // actions, which keeps it off the path of every action.
        if ((steps_ & 1023) == 0 && !stage_.budget().check_time()) {
            fail(stage_.budget().exceeded());
            break;
        }
        auto op = static_cast<ActionCode>(bytes[pc]);
        if (op == ActionCode::End) break;
        std::size_t next = pc + 1;
        std::span<const std::uint8_t> body;
        // An action with an operand has a two-byte little-endian length after its opcode. Example:
        // at pc 10 with length 5, body is bytes 13 to 17 and next is 18.
        if (has_operand(op)) {
            if (end - pc < 3) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(to_underlying(op)));
                fail("bad bytecode: action " + std::string(code) + " is cut off");
                break;
            }
            std::size_t len = core::le16(&bytes[pc + 1]);
            // Written as a subtraction rather than pc + 3 + len > end; the check above guarantees
            // end - pc - 3 cannot wrap.
            if (len > end - pc - 3) {
                fail("bad bytecode: action at byte " + std::to_string(pc) + " runs past its block");
                break;
            }
            body = std::span(bytes).subspan(pc + 3, len);
            next = pc + 3 + len;
        }
        Reader r(body);
        // new_pc starts at the following action; step moves it for jumps, taken branches, function
        // definitions and with blocks.
        std::size_t new_pc = next;
        if (!step(op, r, code, new_pc, next, end, act, ret)) break;
        // A jump out of the block ends it, as in other players.
        if (new_pc < start || new_pc > end) break;
        pc = new_pc;
    }
    return ret;
}

// Executes one action, with pc as the in/out position of the next one. Returning false stops the
// enclosing run; the caller also stops when error_ is set.
bool Vm::step(ActionCode op, Reader& body, const Code& code, std::size_t& pc, std::size_t next, std::size_t end,
              Activation& act, Value& ret) {
    using enum ActionCode;
    switch (op) {
        case Push: push_values(body, act); return true;
        case ConstantPool: {
            auto pool = std::make_shared<std::vector<std::string>>();
            std::size_t n = body.u16();
            // Each string takes at least its terminating byte, so capping the count by the bytes
            // left keeps a huge count from driving a huge reserve.
            if (n > body.remaining()) n = body.remaining();
            pool->reserve(n);
            for (std::size_t i = 0; i < n && !body.failed(); ++i) pool->push_back(body.cstring());
            // The new pool replaces the old one for later Push actions in this activation, and
            // functions defined afterwards capture it.
            act.constants = std::move(pool);
            return true;
        }
        case StoreRegister: {
            std::size_t r = body.u8();
            if (act.registers && r < act.registers->size()) {
                (*act.registers)[r] = stack_.empty() ? Value{Undefined{}} : stack_.back();
                charge((*act.registers)[r]);
            }
            return true;
        }
        // Offsets are signed and relative to the end of this action: with next at 40 and an offset
        // of -12, execution resumes at 28.
        case Jump: pc = next + body.s16(); return true;
        case If: {
            std::int16_t off = body.s16();
            // The condition is always popped; the branch is taken only when it converts to true.
            if (to_bool(pop(), version_)) pc = next + off;
            return true;
        }
        case DefineFunction:
        case DefineFunction2:
            define_function(body, code, next, pc, op == DefineFunction2, act);
            // define_function has moved pc past the function body; a body reaching beyond the
            // block fails, and run then stops because error_ is set.
            if (pc > end) fail("bad bytecode: function body runs past its block");
            return true;
        case Return:
            ret = pop();
            // finished lets enclosing with blocks see the Return and unwind too.
            act.finished = true;
            return false;
        case With: return run_with(body, code, pc, end, act, ret);
        case GetURL:
        case WaitForFrame:
        case Call:
        case WaitForFrame2:
            // These actions have no effect here; Call and WaitForFrame2 still pop their one stack
            // operand so the stack stays balanced.
            if (op == Call || op == WaitForFrame2) pop();
            return true;
        case GetURL2:
            pop();
            pop();
            return true;
        case GotoFrame:
        case SetTarget:
        case GoToLabel:
        case GotoFrame2: return step_timeline(op, body, act);
        default:
            if (has_operand(op)) return true;  // unknown actions with operands are skipped by length
            // Actions without an operand go to step_simple.
            return step_simple(op, act);
    }
}

// with (obj) { ... }: the block runs with obj innermost in the scope
// chain. A value that is not an object adds nothing to the chain.
bool Vm::run_with(Reader& body, const Code& code, std::size_t& pc, std::size_t end, Activation& act, Value& ret) {
    // The operand is the byte size of the block that follows this action, so the block starts at
    // pc, the end of the action.
    std::size_t size = body.u16();
    Object* scope = as_object(pop());
    std::size_t block_end = pc + size;
    // A bad size fails even when the popped value is not an object.
    if (body.failed() || block_end > end) {
        fail("bad bytecode: a with block runs past its code");
        return false;
    }
    // pc is left at the block's start, so the caller's loop runs the block's actions inline in the
    // current scope.
    if (!scope) return true;
    // Nested blocks use the native stack like calls do, and share their bound.
    if (call_depth_ >= limits_.max_call_depth) {
        fail("script calls nested deeper than " + std::to_string(limits_.max_call_depth));
        return false;
    }
    ++call_depth_;
    act.scope.push_back(scope);
    // The block runs as a nested run over [pc, block_end) and its scope entry is removed
    // afterwards.
    Value r = run(code, pc, block_end, act);
    act.scope.pop_back();
    --call_depth_;
    // A Return inside the block ends the outer block as well, passing its value up.
    if (act.finished) {
        ret = std::move(r);
        return false;
    }
    // Execution resumes right after the block.
    pc = block_end;
    return error_.empty();
}

// Reads type-tagged values until the operand is used up, stopping early on any failure.
void Vm::push_values(Reader& body, Activation& act) {
    while (body.remaining() > 0 && error_.empty()) {
        auto type = static_cast<PushType>(body.u8());
        switch (type) {
            case PushType::String: push(make_string(body.cstring())); break;
            case PushType::Float: push(static_cast<double>(body.f32())); break;
            case PushType::Null: push(Null{}); break;
            case PushType::Undefined: push(Undefined{}); break;
            case PushType::Register: {
                std::size_t r = body.u8();
                bool ok = act.registers && r < act.registers->size();
                // A missing register table or an index past its end pushes undefined.
                push(ok ? (*act.registers)[r] : Value{Undefined{}});
                break;
            }
            case PushType::Boolean: push(body.u8() != 0); break;
            case PushType::Double: push(body.f64_swapped()); break;
            case PushType::Integer: push(static_cast<double>(body.s32())); break;
            case PushType::Constant8:
            case PushType::Constant16: {
                // Constant8 reads a one-byte pool index and Constant16 a two-byte one; a missing
                // pool or an index past its end pushes undefined.
                std::size_t i = type == PushType::Constant8 ? body.u8() : body.u16();
                bool ok = act.constants && i < act.constants->size();
                push(ok ? Value{(*act.constants)[i]} : Value{Undefined{}});
                break;
            }
            default: fail("bad bytecode: unknown push type " + std::to_string(to_underlying(type))); return;
        }
        // Checked after each value, so a truncated operand fails instead of pushing a partly read
        // value.
        if (body.failed()) {
            fail("bad bytecode: Push is cut off");
            return;
        }
    }
}

// Builds a function from the operand; its body is the size bytes right after this action, and pc
// is moved past them so they are not run now.
void Vm::define_function(Reader& body, const Code& code, std::size_t next, std::size_t& pc, bool v2, Activation& act) {
    auto def = std::make_shared<FunctionDef>();
    def->v2 = v2;
    def->code = code;
    def->name = body.cstring();
    std::size_t n = body.u16();
    // DefineFunction2 adds a register count, flags, and one register number before each parameter
    // name.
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
    // The constant pool, scope chain and base clip are captured at definition time.
    def->constants = act.constants;
    pc = def->end;
    Object* fn = make(Object::Kind::function);
    // If make returns null nothing is pushed or defined, yet pc already skips the body.
    if (!fn) return;
    fn->fn = std::move(def);
    fn->scope = act.scope;
    fn->base_clip = act.base;
    Object* proto = make(Object::Kind::plain);
    if (!proto) return;
    // Each function gets a fresh plain object under "prototype".
    fn->members[key("prototype")] = proto;
    const std::string& name = fn->fn->name;
    // An unnamed function is pushed as a value; a named one is bound as a local.
    if (name.empty()) {
        push(fn);
    } else {
        define_local(name, fn, act, false);
    }
}

}  // namespace tavrin::swf::avm1
