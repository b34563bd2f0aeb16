#include "tavrin/forms/application.h"

#include <algorithm>
#include <string>

#include "tavrin/core/check.h"
#include "tavrin/platform/report.h"

#include "tavrin/forms/form.h"
#include "tavrin/forms/runtime_error.h"
#include "tavrin/forms/timer.h"
#include "tavrin/forms/trace.h"

namespace tavrin::forms {

namespace {
Application* g_app = nullptr;
}

float ScreenObject::Width() const { return static_cast<float>(platform_.screen_size().w) * 15.0f; }
float ScreenObject::Height() const { return static_cast<float>(platform_.screen_size().h) * 15.0f; }

Application::Application(platform::Platform& platform) : Screen(platform), platform_(platform) {
    g_app = this;
    platform::set_current(&platform_);
}

Application::~Application() {
    if (g_app == this) {
        g_app = nullptr;
        platform::set_current(nullptr);
    }
}

Application& Application::instance() {
    TAVRIN_CHECK(g_app, "no application");
    return *g_app;
}

std::string Application::Path() const { return platform_.program_folder(); }
bool Application::PrevInstance() const { return platform_.other_instance_running(); }

void Application::add_form(Form* f) {
    if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) forms_.push_back(f);
}

void Application::remove_form(Form* f) { std::erase(forms_, f); }

void Application::add_timer(Timer* t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void Application::remove_timer(Timer* t) { std::erase(timers_, t); }

bool Application::any_form_loaded() const { return !forms_.empty(); }

bool Application::end_with_window(platform::WindowHandle w) {
    if (!platform_.watch_window(w)) return false;
    lifeline_ = w;
    return true;
}

void Application::unload_all() {
    for (Form* f : std::vector<Form*>(forms_)) {
        try {
            f->Unload();
        } catch (const std::exception& ex) {
            report_unhandled(ex);
        }
    }
}

void Application::end(int status) {
    ended_ = true;
    status_ = status;
}

void Application::report_unhandled(const std::exception& e) {
    std::string text;
    if (auto* rt = dynamic_cast<const RuntimeError*>(&e)) {
        text = "Run-time error '" + std::to_string(rt->number()) + "':\n\n" + platform::shortened(rt->what(), 400);
    } else {
        text = std::string("Run-time error:\n\n") + platform::shortened(e.what(), 400);
    }
    platform_.report_error(text);
    end(1);
}

std::optional<std::int64_t> Application::next_due() const {
    std::optional<std::int64_t> best;
    for (const Timer* t : timers_) {
        if (t->running() && (!best || t->due() < *best)) best = t->due();
    }
    if (!idle_.empty() && (!best || idle_due_ < *best)) best = idle_due_;
    return best;
}

void Application::add_idle_work(const void* owner, std::function<bool()> piece) {
    if (idle_.empty()) idle_due_ = platform_.now_ms() + kIdlePieceEveryMs;
    idle_.push_back({owner, std::move(piece)});
}

void Application::drop_idle_work(const void* owner) {
    std::erase_if(idle_, [owner](const IdleWork& w) { return w.owner == owner; });
}

void Application::run_idle_piece() {
    if (idle_.empty() || idle_due_ > platform_.now_ms()) return;
    // The piece may add or drop work: it runs from a copy, and its own entry
    // is found again afterwards.
    IdleWork work = idle_.front();
    bool more = false;
    try {
        more = work.piece();
    } catch (const std::exception& ex) {
        report_unhandled(ex);
    }
    if (!more && !idle_.empty() && idle_.front().owner == work.owner) idle_.erase(idle_.begin());
    idle_due_ = platform_.now_ms() + kIdlePieceEveryMs;
}

void Application::dispatch(const platform::Event& e) {
    // Stamped as it is seen: how soon the program follows a window that
    // went (a preview's host, say), apart from the time the process then
    // takes to end.
    if (e.type == platform::EventType::Destroyed && trace_on()) trace("window destroyed", std::to_string(e.window));
    if (lifeline_ != 0 && e.window == lifeline_ && e.type == platform::EventType::Destroyed) {
        lifeline_ = 0;
        unload_all();
        end(status_);
        return;
    }
    for (Form* f : forms_) {
        if (f->hWnd() == e.window) {
            try {
                f->dispatch(e);
            } catch (const std::exception& ex) {
                report_unhandled(ex);
            }
            return;
        }
    }
}

void Application::fire_due_timers() {
    std::int64_t now = platform_.now_ms();
    std::vector<Timer*> due;
    for (Timer* t : timers_) {
        if (t->running() && t->due() <= now) due.push_back(t);
    }
    std::stable_sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return a->due() < b->due(); });
    for (Timer* t : due) {
        if (ended_) return;
        // An earlier handler may have stopped or removed this one.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (!t->running() || t->due() > now) continue;
        try {
            t->fire();
        } catch (const std::exception& ex) {
            report_unhandled(ex);
        }
    }
}

void Application::repaint() {
    for (Form* f : std::vector<Form*>(forms_)) f->paint_dirty();
}

void Application::pump() {
    platform::Event e;
    while (!ended_ && platform_.next_event(e, 0)) dispatch(e);
    if (!ended_) fire_due_timers();
    if (!ended_) repaint();
    if (!ended_) run_idle_piece();
}

int Application::run() {
    while (!ended_ && any_form_loaded()) {
        pump();
        if (ended_ || !any_form_loaded()) break;
        int timeout = -1;
        if (auto due = next_due()) {
            timeout = static_cast<int>(std::max<std::int64_t>(0, *due - platform_.now_ms()));
        }
        platform::Event e;
        if (platform_.next_event(e, timeout)) dispatch(e);
    }
    return status_;
}

}  // namespace tavrin::forms
