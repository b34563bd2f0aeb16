#pragma once
// Assembles AVM1 bytecode for DoAction tags, with labels for jumps.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "parser/codes.h"

namespace tavrin::swf::writer {

struct Reg final {
    std::uint8_t n;
};
struct Const final {
    std::uint16_t n;
};
struct NullV final {};
struct UndefinedV final {};
using PushValue = std::variant<std::string, const char*, double, int, bool, NullV, UndefinedV, Reg, Const>;

// Short names for the chained calls that assemble code: a.op(op::Play).
namespace op {
using enum ActionCode;
}

class ActionWriter final {
public:
    ActionWriter& op(ActionCode code);
    ActionWriter& push(std::initializer_list<PushValue> values);
    ActionWriter& constant_pool(const std::vector<std::string>& pool);
    ActionWriter& store_register(std::uint8_t r);
    ActionWriter& jump(const std::string& label);
    ActionWriter& if_true(const std::string& label);
    ActionWriter& label(const std::string& name);
    ActionWriter& goto_frame(std::uint16_t frame);
    ActionWriter& goto_frame2(bool play);
    ActionWriter& goto_label(const std::string& label);
    ActionWriter& set_target(const std::string& path);
    ActionWriter& define_function(const std::string& name, const std::vector<std::string>& params,
                                  const ActionWriter& body);
    ActionWriter& define_function2(const std::string& name, std::uint8_t registers, std::uint16_t flags,
                                   const std::vector<std::pair<std::uint8_t, std::string>>& params,
                                   const ActionWriter& body);
    // with (object on the stack) { body }
    ActionWriter& with(const ActionWriter& body);
    // Raw action with an operand block, for malformed-input tests.
    ActionWriter& raw(ActionCode code, const std::vector<std::uint8_t>& operand);

    // The code without an End action: for function bodies.
    std::vector<std::uint8_t> body() const;
    // The code followed by End: for a DoAction tag.
    std::vector<std::uint8_t> bytes() const;

private:
    void with_operand(ActionCode code, const std::vector<std::uint8_t>& operand);
    std::vector<std::uint8_t> out_;
    std::map<std::string, std::size_t> labels_;
    std::vector<std::pair<std::size_t, std::string>> fixups_;  // operand offset, label
};

}  // namespace tavrin::swf::writer
