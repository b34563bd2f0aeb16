#include "posix/process_info.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

namespace tavrin::platform::posix {

namespace {

std::int64_t clock_ms(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string read_link(const std::string& path) {
    std::string buf(4096, '\0');
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<std::size_t>(n));
    // A program file replaced or removed while running reads "<path> (deleted)".
    const std::string deleted = " (deleted)";
    if (buf.size() > deleted.size() && buf.compare(buf.size() - deleted.size(), deleted.size(), deleted) == 0)
        buf.resize(buf.size() - deleted.size());
    return buf;
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::int64_t monotonic_ms() { return clock_ms(CLOCK_MONOTONIC); }
std::int64_t wall_clock_ms() { return clock_ms(CLOCK_REALTIME); }

namespace {
// Set while the program's static data is made, before main runs.
const std::int64_t g_started_ms = monotonic_ms();
}  // namespace

std::int64_t process_age_ms() { return monotonic_ms() - g_started_ms; }

std::string program_file_name() { return base_name(read_link("/proc/self/exe")); }

std::string executable_folder() {
    std::string exe = read_link("/proc/self/exe");
    auto slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string process_program_name(const std::string& proc_dir) {
    std::string exe = read_link(proc_dir + "/exe");
    if (!exe.empty()) return base_name(exe);
    // Other users' processes hide their exe link; argv[0] still names the file.
    std::ifstream in(proc_dir + "/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(in, argv0, '\0');
    return base_name(argv0);
}

Expected<void> spawn_detached(const std::string& program, const std::string& argument) {
    // Everything the children need is made before fork: after it, only
    // async-signal-safe calls are allowed (GStreamer may have threads).
    const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
    int status_pipe[2];
    if (pipe2(status_pipe, O_CLOEXEC) != 0)
        return Error{std::string("cannot start ") + program + ": " + std::strerror(errno)};
    pid_t child = fork();
    if (child < 0) {
        int e = errno;
        close(status_pipe[0]);
        close(status_pipe[1]);
        return Error{"cannot start " + program + ": " + std::strerror(e)};
    }
    if (child == 0) {
        // The middle process exits at once; the grandchild is adopted by init,
        // so nobody here has to wait for it and it never becomes our zombie.
        close(status_pipe[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int e = errno;
                (void)!write(status_pipe[1], &e, sizeof e);
            }
            _exit(0);
        }
        execvp(argv[0], const_cast<char* const*>(argv));
        int e = errno;
        (void)!write(status_pipe[1], &e, sizeof e);
        _exit(127);
    }
    close(status_pipe[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    // The pipe closes on a successful exec; an errno arrives when it failed.
    int error = 0;
    ssize_t n;
    do {
        n = read(status_pipe[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(status_pipe[0]);
    if (n == static_cast<ssize_t>(sizeof error)) return Error{"cannot start " + program + ": " + std::strerror(error)};
    return {};
}

}  // namespace tavrin::platform::posix
