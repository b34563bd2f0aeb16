#include "tools/action_writer.h"

#include <bit>
#include <stdexcept>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {

ActionWriter& ActionWriter::op(std::uint8_t code) {
    out_.push_back(code);
    return *this;
}

void ActionWriter::with_operand(std::uint8_t code, const std::vector<std::uint8_t>& operand) {
    out_.push_back(code);
    out_.push_back(static_cast<std::uint8_t>(operand.size() & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(operand.size() >> 8));
    out_.insert(out_.end(), operand.begin(), operand.end());
}

ActionWriter& ActionWriter::raw(std::uint8_t code, const std::vector<std::uint8_t>& operand) {
    with_operand(code, operand);
    return *this;
}

ActionWriter& ActionWriter::push(std::initializer_list<PushValue> values) {
    BitWriter w;
    for (const auto& v : values) {
        std::visit([&w](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) { w.u8(0); w.cstring(x); }
            else if constexpr (std::is_same_v<T, const char*>) { w.u8(0); w.cstring(x); }
            else if constexpr (std::is_same_v<T, double>) {
                auto bits = std::bit_cast<std::uint64_t>(x);
                w.u8(6);
                w.u32(static_cast<std::uint32_t>(bits >> 32));
                w.u32(static_cast<std::uint32_t>(bits));
            }
            else if constexpr (std::is_same_v<T, int>) { w.u8(7); w.u32(static_cast<std::uint32_t>(x)); }
            else if constexpr (std::is_same_v<T, bool>) { w.u8(5); w.u8(x ? 1 : 0); }
            else if constexpr (std::is_same_v<T, NullV>) { w.u8(2); }
            else if constexpr (std::is_same_v<T, UndefinedV>) { w.u8(3); }
            else if constexpr (std::is_same_v<T, Reg>) { w.u8(4); w.u8(x.n); }
            else if constexpr (std::is_same_v<T, Const>) {
                if (x.n < 256) { w.u8(8); w.u8(static_cast<std::uint8_t>(x.n)); }
                else { w.u8(9); w.u16(x.n); }
            }
        }, v);
    }
    with_operand(0x96, w.take());
    return *this;
}

ActionWriter& ActionWriter::constant_pool(const std::vector<std::string>& pool) {
    BitWriter w;
    w.u16(static_cast<std::uint16_t>(pool.size()));
    for (const auto& s : pool) w.cstring(s);
    with_operand(0x88, w.take());
    return *this;
}

ActionWriter& ActionWriter::store_register(std::uint8_t r) {
    with_operand(0x87, {r});
    return *this;
}

ActionWriter& ActionWriter::jump(const std::string& label) {
    with_operand(0x99, {0, 0});
    fixups_.push_back({out_.size() - 2, label});
    return *this;
}

ActionWriter& ActionWriter::if_true(const std::string& label) {
    with_operand(0x9D, {0, 0});
    fixups_.push_back({out_.size() - 2, label});
    return *this;
}

ActionWriter& ActionWriter::label(const std::string& name) {
    labels_[name] = out_.size();
    return *this;
}

ActionWriter& ActionWriter::goto_frame(std::uint16_t frame) {
    with_operand(0x81, {static_cast<std::uint8_t>(frame & 0xFF), static_cast<std::uint8_t>(frame >> 8)});
    return *this;
}

ActionWriter& ActionWriter::goto_frame2(bool play) {
    with_operand(0x9F, {static_cast<std::uint8_t>(play ? 1 : 0)});
    return *this;
}

ActionWriter& ActionWriter::goto_label(const std::string& label) {
    BitWriter w;
    w.cstring(label);
    with_operand(0x8C, w.take());
    return *this;
}

ActionWriter& ActionWriter::set_target(const std::string& path) {
    BitWriter w;
    w.cstring(path);
    with_operand(0x8B, w.take());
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
    with_operand(0x9B, w.take());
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
    with_operand(0x8E, w.take());
    out_.insert(out_.end(), code.begin(), code.end());
    return *this;
}

ActionWriter& ActionWriter::with(const ActionWriter& body) {
    auto code = body.body();
    with_operand(0x94, {static_cast<std::uint8_t>(code.size() & 0xFF), static_cast<std::uint8_t>(code.size() >> 8)});
    out_.insert(out_.end(), code.begin(), code.end());
    return *this;
}

std::vector<std::uint8_t> ActionWriter::body() const {
    std::vector<std::uint8_t> out = out_;
    for (const auto& [at, name] : fixups_) {
        auto it = labels_.find(name);
        if (it == labels_.end()) throw std::logic_error("undefined label " + name);
        auto off = static_cast<std::int16_t>(static_cast<std::ptrdiff_t>(it->second) - static_cast<std::ptrdiff_t>(at + 2));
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
