#include "tools/action_writer.h"

#include <bit>
#include <stdexcept>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

ActionWriter& ActionWriter::op(ActionCode code) {
    out_.push_back(to_underlying(code));
    return *this;
}

void ActionWriter::with_operand(ActionCode code, const std::vector<std::uint8_t>& operand) {
    out_.push_back(to_underlying(code));
    out_.push_back(static_cast<std::uint8_t>(operand.size() & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(operand.size() >> 8));
    out_.insert(out_.end(), operand.begin(), operand.end());
}

ActionWriter& ActionWriter::raw(ActionCode code, const std::vector<std::uint8_t>& operand) {
    with_operand(code, operand);
    return *this;
}

ActionWriter& ActionWriter::push(std::initializer_list<PushValue> values) {
    BitWriter w;
    auto kind = [&w](PushType t) { w.u8(to_underlying(t)); };
    for (const auto& v : values) {
        std::visit(
            [&w, &kind](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    kind(PushType::String);
                    w.cstring(x);
                } else if constexpr (std::is_same_v<T, const char*>) {
                    kind(PushType::String);
                    w.cstring(x);
                } else if constexpr (std::is_same_v<T, double>) {
                    auto bits = std::bit_cast<std::uint64_t>(x);
                    kind(PushType::Double);
                    w.u32(static_cast<std::uint32_t>(bits >> 32));
                    w.u32(static_cast<std::uint32_t>(bits));
                } else if constexpr (std::is_same_v<T, int>) {
                    kind(PushType::Integer);
                    w.u32(static_cast<std::uint32_t>(x));
                } else if constexpr (std::is_same_v<T, bool>) {
                    kind(PushType::Boolean);
                    w.u8(x ? 1 : 0);
                } else if constexpr (std::is_same_v<T, NullV>) {
                    kind(PushType::Null);
                } else if constexpr (std::is_same_v<T, UndefinedV>) {
                    kind(PushType::Undefined);
                } else if constexpr (std::is_same_v<T, Reg>) {
                    kind(PushType::Register);
                    w.u8(x.n);
                } else if constexpr (std::is_same_v<T, Const>) {
                    if (x.n < 256) {
                        kind(PushType::Constant8);
                        w.u8(static_cast<std::uint8_t>(x.n));
                    } else {
                        kind(PushType::Constant16);
                        w.u16(x.n);
                    }
                }
            },
            v);
    }
    with_operand(ActionCode::Push, w.take());
    return *this;
}

ActionWriter& ActionWriter::constant_pool(const std::vector<std::string>& pool) {
    BitWriter w;
    w.u16(static_cast<std::uint16_t>(pool.size()));
    for (const auto& s : pool) w.cstring(s);
    with_operand(ActionCode::ConstantPool, w.take());
    return *this;
}

ActionWriter& ActionWriter::store_register(std::uint8_t r) {
    with_operand(ActionCode::StoreRegister, {r});
    return *this;
}

ActionWriter& ActionWriter::jump(const std::string& label) {
    with_operand(ActionCode::Jump, {0, 0});
    fixups_.push_back({out_.size() - 2, label});
    return *this;
}

ActionWriter& ActionWriter::if_true(const std::string& label) {
    with_operand(ActionCode::If, {0, 0});
    fixups_.push_back({out_.size() - 2, label});
    return *this;
}

ActionWriter& ActionWriter::label(const std::string& name) {
    labels_[name] = out_.size();
    return *this;
}

ActionWriter& ActionWriter::goto_frame(std::uint16_t frame) {
    with_operand(ActionCode::GotoFrame,
                 {static_cast<std::uint8_t>(frame & 0xFF), static_cast<std::uint8_t>(frame >> 8)});
    return *this;
}

ActionWriter& ActionWriter::goto_frame2(bool play) {
    with_operand(ActionCode::GotoFrame2, {static_cast<std::uint8_t>(play ? 1 : 0)});
    return *this;
}

ActionWriter& ActionWriter::goto_label(const std::string& label) {
    BitWriter w;
    w.cstring(label);
    with_operand(ActionCode::GoToLabel, w.take());
    return *this;
}

ActionWriter& ActionWriter::set_target(const std::string& path) {
    BitWriter w;
    w.cstring(path);
    with_operand(ActionCode::SetTarget, w.take());
    return *this;
}

ActionWriter& ActionWriter::define_function(const std::string& name, const std::vector<std::string>& params,
                                            const ActionWriter& body) {
    auto code = body.body();
    BitWriter w;
    w.cstring(name);
    w.u16(static_cast<std::uint16_t>(params.size()));
    for (const auto& p : params) w.cstring(p);
    w.u16(static_cast<std::uint16_t>(code.size()));
    with_operand(ActionCode::DefineFunction, w.take());
    out_.insert(out_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::define_function2(const std::string& name, std::uint8_t registers, std::uint16_t flags,
                                             const std::vector<std::pair<std::uint8_t, std::string>>& params,
                                             const ActionWriter& body) {
    auto code = body.body();
    BitWriter w;
    w.cstring(name);
    w.u16(static_cast<std::uint16_t>(params.size()));
    w.u8(registers);
    w.u16(flags);
    for (const auto& [reg, p] : params) {
        w.u8(reg);
        w.cstring(p);
    }
    w.u16(static_cast<std::uint16_t>(code.size()));
    with_operand(ActionCode::DefineFunction2, w.take());
    out_.insert(out_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::with(const ActionWriter& body) {
    auto code = body.body();
    with_operand(ActionCode::With,
                 {static_cast<std::uint8_t>(code.size() & 0xFF), static_cast<std::uint8_t>(code.size() >> 8)});
    out_.insert(out_.end(), code.begin(), code.end());
    return *this;
}

std::vector<std::uint8_t> ActionWriter::body() const {
    std::vector<std::uint8_t> out = out_;
    for (const auto& [at, name] : fixups_) {
        auto it = labels_.find(name);
        if (it == labels_.end()) throw std::logic_error("undefined label " + name);
        auto off =
            static_cast<std::int16_t>(static_cast<std::ptrdiff_t>(it->second) - static_cast<std::ptrdiff_t>(at + 2));
        out[at] = static_cast<std::uint8_t>(off & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>((off >> 8) & 0xFF);
    }
    return out;
}

std::vector<std::uint8_t> ActionWriter::bytes() const {
    auto out = body();
    out.push_back(0);
    return out;
}

}  // namespace tavrin::swf::writer
