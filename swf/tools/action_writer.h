#pragma once
// Assembles AVM1 bytecode for DoAction tags, with labels for jumps.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavrin::swf::writer {

struct Reg final { std::uint8_t n; };
struct Const final { std::uint16_t n; };
struct NullV final {};
struct UndefinedV final {};
using PushValue = std::variant<std::string, const char*, double, int, bool, NullV, UndefinedV, Reg, Const>;

namespace op {
enum : std::uint8_t {
    NextFrame = 0x04, PrevFrame = 0x05, Play = 0x06, Stop = 0x07, Add = 0x0A, Subtract = 0x0B,
    Multiply = 0x0C, Divide = 0x0D, Equals = 0x0E, Less = 0x0F, And = 0x10, Or = 0x11, Not = 0x12,
    Pop = 0x17, ToInteger = 0x18, GetVariable = 0x1C, SetVariable = 0x1D, SetTarget2 = 0x20,
    StringAdd = 0x21, GetProperty = 0x22, SetProperty = 0x23, Trace = 0x26, Delete = 0x3A,
    DefineLocal = 0x3C, CallFunction = 0x3D, Return = 0x3E, Modulo = 0x3F, NewObject = 0x40,
    DefineLocal2 = 0x41, InitArray = 0x42, InitObject = 0x43, TypeOf = 0x44, Add2 = 0x47,
    Less2 = 0x48, Equals2 = 0x49, ToNumber = 0x4A, ToString = 0x4B, PushDuplicate = 0x4C,
    StackSwap = 0x4D, GetMember = 0x4E, SetMember = 0x4F, Increment = 0x50, Decrement = 0x51,
    CallMethod = 0x52, NewMethod = 0x53, StrictEquals = 0x66, Greater = 0x67, Throw = 0x2A,
};
}

// DefineFunction2 preload and suppress flags.
enum : std::uint16_t {
    kPreloadThis = 0x0001, kSuppressThis = 0x0002, kPreloadArguments = 0x0004,
    kSuppressArguments = 0x0008, kPreloadSuper = 0x0010, kSuppressSuper = 0x0020,
    kPreloadRoot = 0x0040, kPreloadParent = 0x0080, kPreloadGlobal = 0x0100,
};

class ActionWriter final {
public:
    ActionWriter& op(std::uint8_t code);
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
    ActionWriter& raw(std::uint8_t code, const std::vector<std::uint8_t>& operand);

    // The code without an End action: for function bodies.
    std::vector<std::uint8_t> body() const;
    // The code followed by End: for a DoAction tag.
    std::vector<std::uint8_t> bytes() const;

private:
    void with_operand(std::uint8_t code, const std::vector<std::uint8_t>& operand);
    std::vector<std::uint8_t> out_;
    std::map<std::string, std::size_t> labels_;
    std::vector<std::pair<std::size_t, std::string>> fixups_;  // operand offset, label
};

}  // namespace tavrin::swf::writer
