#pragma once
// Which copies of this program run for this user on this display, and the
// lock that makes one instance's start-up (the test for another instance and
// the titling of its window) a single step no other start can interleave
// with. Both are advisory file locks in a folder private to the user, so a
// process that dies releases them.
#include <string>

namespace tavrin::platform::posix {

class InstanceRegistry final {
public:
    // `program` is the program file's name, `display` the X display name.
    InstanceRegistry(const std::string& program, const std::string& display);
    ~InstanceRegistry();
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;

    // Waits (a few seconds at most) until no other start holds the lock.
    void begin_start();
    // True when another instance has finished its start and still runs.
    bool other_running() const;
    // Counts this process as running from now on and lets the next start go.
    void end_start();

private:
    std::string start_path_, running_path_;
    int start_fd_ = -1;
    int running_fd_ = -1;
};

// "host:number" of an X display name, without the screen: ":0.1" -> ":0".
std::string display_key(const std::string& display);

}  // namespace tavrin::platform::posix
