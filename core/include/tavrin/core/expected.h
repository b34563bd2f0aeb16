#pragma once
// A small value-or-error type for the boundaries between layers (C++20 has
// no std::expected yet). Errors carry a human-readable message only. A result
// that is dropped unread is a warning: every caller decides what a failure
// means to it, even if that is "nothing".
#include <string>
#include <utility>
#include <variant>

namespace tavrin {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Expected final {
public:
    Expected(T value) : v_(std::move(value)) {}
    Expected(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Expected<void> final {
public:
    Expected() = default;
    Expected(Error error) : ok_(false), error_(std::move(error)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    bool ok_ = true;
    Error error_;
};

}  // namespace tavrin
