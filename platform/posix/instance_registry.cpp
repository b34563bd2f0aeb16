#include "posix/instance_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "posix/process_info.h"

namespace tavrin::platform::posix {

namespace {

// A folder only this user can write to: the user's runtime folder, or one
// of our own under /tmp that nobody else owns or can change.
std::string private_folder() {
    const uid_t uid = getuid();
    auto ours = [uid](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 022) == 0;
    };
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && ours(run)) return run;
    const std::string tmp = "/tmp/tavrin-" + std::to_string(uid);
    mkdir(tmp.c_str(), 0700);
    return ours(tmp) ? tmp : std::string();
}

// Letters, digits and a few safe marks stay; anything else becomes '_'.
std::string file_part(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 100)) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == ':';
        out += keep ? c : '_';
    }
    return out;
}

int open_lock(const std::string& path) {
    if (path.empty()) return -1;
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int flock_retrying(int fd, int op) {
    int r;
    do {
        r = flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

}  // namespace

std::string display_key(const std::string& display) {
    auto colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    auto dot = display.find('.', colon);
    return dot == std::string::npos ? display : display.substr(0, dot);
}

InstanceRegistry::InstanceRegistry(const std::string& program, const std::string& display) {
    const std::string folder = private_folder();
    if (folder.empty()) return;
    const std::string base = folder + "/tavrin-" + file_part(program) + "@" + file_part(display_key(display));
    start_path_ = base + ".start";
    running_path_ = base + ".running";
}

InstanceRegistry::~InstanceRegistry() {
    if (start_fd_ >= 0) close(start_fd_);
    if (running_fd_ >= 0) close(running_fd_);
}

void InstanceRegistry::begin_start() {
    if (start_fd_ >= 0) return;
    start_fd_ = open_lock(start_path_);
    if (start_fd_ < 0) return;
    // A start holds the lock for a moment; one that is stuck must not keep
    // every later start waiting, so after a while go on without it.
    const std::int64_t give_up = monotonic_ms() + 5000;
    while (flock_retrying(start_fd_, LOCK_EX | LOCK_NB) != 0) {
        if (monotonic_ms() >= give_up) break;
        usleep(5000);
    }
}

bool InstanceRegistry::other_running() const {
    // Running instances each hold a shared lock on the file; an exclusive
    // lock can be had only when there is none.
    int fd = open_lock(running_path_);
    if (fd < 0) return false;
    bool other = flock_retrying(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return other;
}

void InstanceRegistry::end_start() {
    if (running_fd_ < 0) {
        running_fd_ = open_lock(running_path_);
        if (running_fd_ >= 0) flock_retrying(running_fd_, LOCK_SH);
    }
    if (start_fd_ >= 0) {
        close(start_fd_);
        start_fd_ = -1;
    }
}

}  // namespace tavrin::platform::posix
