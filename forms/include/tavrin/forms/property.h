#pragma once
// A control property: reads like a plain value, and on assignment runs the
// owner's hooks. Setting a property to the value it already has does nothing
// at all (no repaint, no event), like the runtime it models.
#include <functional>
#include <utility>

namespace tavrin::forms {

template <class T>
class Property final {
public:
    using Check = std::function<void(const T& value)>;  // throws to refuse
    using Changed = std::function<void(const T& old_value)>;

    explicit Property(T initial = T{}, Changed changed = {}, Check check = {})
        : value_(std::move(initial)), changed_(std::move(changed)), check_(std::move(check)) {}
    Property(const Property&) = delete;
    // One property assigned from another takes its value, not its hooks.
    Property& operator=(const Property& other) {
        set(other.value_);
        return *this;
    }

    Property& operator=(const T& v) {
        set(v);
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }

    void set(const T& v) {
        if (check_) check_(v);
        if (v == value_) return;
        T old = std::exchange(value_, v);
        if (changed_) changed_(old);
    }

    // Sets the value without hooks: for a control's own bookkeeping (e.g. an
    // auto-sized label adjusting its width).
    void set_quietly(const T& v) { value_ = v; }

    void on_changed(Changed c) { changed_ = std::move(c); }
    void on_check(Check c) { check_ = std::move(c); }

private:
    T value_;
    Changed changed_;
    Check check_;
};

}  // namespace tavrin::forms
