#pragma once
// A run-time error of the program: raised by controls and components that
// refuse an operation. Handlers that do not trap it end the program with a
// report, as an unhandled error does.
#include <stdexcept>
#include <string>

namespace tavrin::forms {

class RuntimeError final : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// The error numbers the runtime raises.
namespace err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int InvalidPropertyValue = 380;
constexpr int FileNotFound = 53;
constexpr int AutomationError = 440;
}  // namespace err

}  // namespace tavrin::forms
