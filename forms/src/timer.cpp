#include "tavrin/forms/timer.h"

#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/runtime_error.h"
#include "tavrin/forms/trace.h"

namespace tavrin::forms {

Timer::Timer(Form& form, std::string name) : Control(form, std::move(name)) {
    Interval.on_check([](int v) {
        if (v < 0 || v > 65535) throw RuntimeError(err::InvalidPropertyValue, "Invalid property value");
    });
    Interval.on_changed([this](int) {
        if (trace_on()) trace("interval " + this->name(), std::to_string(Interval.get()));
        restart();
    });
    Enabled.on_changed([this](bool) { restart(); });
}

Timer::~Timer() { disarm(); }

void Timer::arm() {
    if (armed_) return;
    armed_ = true;
    form().app().add_timer(this);
    restart();
}

void Timer::disarm() {
    if (!armed_) return;
    armed_ = false;
    form().app().remove_timer(this);
}

void Timer::restart() { due_ = form().app().platform().now_ms() + Interval; }

void Timer::fire() {
    // The next tick counts from this one, so a slow handler never queues up
    // a burst of ticks.
    due_ = form().app().platform().now_ms() + Interval;
    if (on_timer) on_timer();
}

}  // namespace tavrin::forms
