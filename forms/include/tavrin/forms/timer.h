#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

class Application;

// A timer fires `on_timer` every `Interval` milliseconds while it is enabled
// and its interval is not 0. Setting the interval starts the count anew.
class Timer final : public Control {
public:
    Timer(Form& form, std::string name);
    ~Timer() override;

    Property<int> Interval{0};
    std::function<void()> on_timer;

    bool is_visual() const override { return false; }
    bool running() const { return Enabled && Interval > 0 && armed_; }
    std::int64_t due() const { return due_; }

    // Driven by the application.
    void arm();
    void disarm();
    void fire();

private:
    void restart();
    bool armed_ = false;
    std::int64_t due_ = 0;
};

}  // namespace tavrin::forms
