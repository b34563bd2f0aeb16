#include "instance_lock.h"

#include <unistd.h>

#include "posix/process_info.h"

namespace tavrin::platform::x11 {

namespace {

// Letters, digits and a few safe marks stay; anything else becomes '_'.
std::string name_part(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 100)) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        out += keep ? c : '_';
    }
    return out;
}

}  // namespace

InstanceLock::InstanceLock(Display* dpy, Window root, const std::string& program) : dpy_(dpy) {
    XSetWindowAttributes attrs{};
    owner_ = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attrs);
    const std::string base = "_TAVRIN_INSTANCE_" + std::to_string(getuid()) + "_" + name_part(program);
    std::vector<std::string> names{base + "_START"};
    for (int i = 0; i < kSlots; ++i) names.push_back(base + "_RUNNING_" + std::to_string(i));
    std::vector<char*> pointers;
    for (std::string& n : names) pointers.push_back(n.data());
    std::vector<Atom> atoms(names.size());
    XInternAtoms(dpy, pointers.data(), static_cast<int>(pointers.size()), False, atoms.data());
    start_ = atoms[0];
    running_.assign(atoms.begin() + 1, atoms.end());
}

InstanceLock::~InstanceLock() {
    // Destroying the window gives up whatever it owns.
    if (owner_) XDestroyWindow(dpy_, owner_);
    XFlush(dpy_);
}

bool InstanceLock::take_if_free(Atom selection) {
    XGrabServer(dpy_);
    const bool free = XGetSelectionOwner(dpy_, selection) == None;
    if (free) XSetSelectionOwner(dpy_, selection, owner_, CurrentTime);
    XUngrabServer(dpy_);
    // Sent now: a start that waits must not hold the server while it waits.
    XFlush(dpy_);
    return free && XGetSelectionOwner(dpy_, selection) == owner_;
}

void InstanceLock::begin_start() {
    if (starting_) return;
    // A start holds the lock for a moment; one that is stuck must not keep
    // every later start waiting, so after a while go on without it.
    const std::int64_t give_up = posix::monotonic_ms() + 5000;
    while (!(starting_ = take_if_free(start_))) {
        if (posix::monotonic_ms() >= give_up) break;
        usleep(5000);
    }
}

bool InstanceLock::other_running() const {
    for (int i = 0; i < kSlots; ++i) {
        if (i != slot_ && XGetSelectionOwner(dpy_, running_[static_cast<std::size_t>(i)]) != None) return true;
    }
    return false;
}

void InstanceLock::end_start() {
    for (int i = 0; slot_ < 0 && i < kSlots; ++i) {
        if (take_if_free(running_[static_cast<std::size_t>(i)])) slot_ = i;
    }
    if (starting_) XSetSelectionOwner(dpy_, start_, None, CurrentTime);
    starting_ = false;
    XSync(dpy_, False);
}

}  // namespace tavrin::platform::x11
