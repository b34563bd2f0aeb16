#pragma once
// The application: the forms, the timers and the one event loop that feeds
// them. Time belongs to the loop: handlers never sleep.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/platform/platform.h"

namespace tavrin::forms {

class Form;
class Timer;

// The whole screen, in twips.
class ScreenObject final {
public:
    explicit ScreenObject(platform::Platform& p) : platform_(p) {}
    float Width() const;
    float Height() const;

private:
    platform::Platform& platform_;
};

class Application final {
public:
    explicit Application(platform::Platform& platform);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& instance();
    platform::Platform& platform() const { return platform_; }

    ScreenObject Screen;
    // The folder that holds the running program file.
    std::string Path() const;
    bool PrevInstance() const;

    // Runs until no form is left loaded; the process's exit status.
    int run();
    // Handles whatever is pending now (events, due timers, repaints) without
    // waiting.
    void pump();
    // The moment the next timer is due, if any runs.
    std::optional<std::int64_t> next_due() const;
    bool any_form_loaded() const;
    // Ties the program's life to a window of another program: when it is
    // destroyed, every form is unloaded and the program ends. False when
    // there is no such window now.
    bool end_with_window(platform::WindowHandle w);
    // Stops the loop at once with this status (the program's End).
    void end(int status);
    bool ended() const { return ended_; }
    int exit_status() const { return status_; }

    // Bookkeeping for forms and timers.
    void add_form(Form* f);
    void remove_form(Form* f);
    void add_timer(Timer* t);
    void remove_timer(Timer* t);

    // Work that can wait, done a piece at a time after everything else in
    // the loop, one piece every kIdlePieceEveryMs: work queued at the first
    // paint starts after the first frame, and no piece keeps events waiting
    // for long. `piece` returns false when nothing is left; an owner drops
    // its work before it goes.
    static constexpr int kIdlePieceEveryMs = 40;
    void add_idle_work(const void* owner, std::function<bool()> piece);
    void drop_idle_work(const void* owner);

    // An unhandled run-time error: reported, and the program ends.
    void report_unhandled(const std::exception& e);

private:
    void dispatch(const platform::Event& e);
    void fire_due_timers();
    void repaint();
    void run_idle_piece();
    void unload_all();

    struct IdleWork {
        const void* owner;
        std::function<bool()> piece;
    };

    platform::Platform& platform_;
    std::vector<Form*> forms_;
    std::vector<Timer*> timers_;
    std::vector<IdleWork> idle_;
    std::int64_t idle_due_ = 0;
    platform::WindowHandle lifeline_ = 0;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace tavrin::forms
