#pragma once
// Which copies of this program run for this user on this display, and the
// lock that makes one instance's start-up (the test for another instance and
// the titling of its window) a single step no other start can interleave
// with. Both are X selections, named for the user and the program file:
// the server grants each to one client at a time, nothing on disk can get
// in their way, and a process that ends, however it ends, lets them go.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace tavrin::platform::x11 {

class InstanceLock final {
public:
    // `program` is the program file's name.
    InstanceLock(Display* dpy, Window root, const std::string& program);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Waits (a few seconds at most) until no other start holds the lock.
    void begin_start();
    // True when another instance has finished its start and still runs.
    bool other_running() const;
    // Counts this process as running from now on and lets the next start go.
    void end_start();

    // How many running copies can be told apart; more still run, uncounted.
    static constexpr int kSlots = 64;

private:
    // Takes `selection` when nobody owns it, in one step no other client
    // can come between.
    bool take_if_free(Atom selection);

    Display* dpy_;
    Window owner_ = 0;  // an unmapped window of ours that owns what we take
    Atom start_ = 0;
    std::vector<Atom> running_;  // one selection per running copy
    int slot_ = -1;
    bool starting_ = false;
};

}  // namespace tavrin::platform::x11
