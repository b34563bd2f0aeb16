#pragma once
// Controls of one kind sharing a name, reached by index: Name(i).
#include <map>
#include <memory>
#include <string>

#include "tavrin/forms/runtime_error.h"

namespace tavrin::forms {

class Form;

template <class T>
class ControlArray final {
public:
    ControlArray(Form& form, std::string name) : form_(form), name_(std::move(name)) {}

    T& Load(int index) {
        auto& slot = members_[index];
        if (!slot) slot = std::make_unique<T>(form_, name_ + "(" + std::to_string(index) + ")");
        return *slot;
    }
    T& operator()(int index) const {
        auto it = members_.find(index);
        if (it == members_.end()) throw RuntimeError(340, "Control array element does not exist");
        return *it->second;
    }
    int Count() const { return static_cast<int>(members_.size()); }

private:
    Form& form_;
    std::string name_;
    std::map<int, std::unique_ptr<T>> members_;
};

}  // namespace tavrin::forms
