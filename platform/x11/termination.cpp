#include "termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::platform::x11 {

namespace {

int g_write_fd = -1;

// The alarm is for a close that hangs. An orderly close on a busy machine
// can be held back for more than a second (a frame for a huge host being
// drawn when the signal comes), and must not end by the alarm. A build with
// AddressSanitizer also looks for leaks on its way out, which alone can take
// most of a second on a busy machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kExitBackstopSeconds = 10;
#else
constexpr unsigned kExitBackstopSeconds = 5;
#endif

void on_signal(int sig) {
    const int saved = errno;
    // The next such signal is not asked twice: it ends the process. So does
    // the alarm, if closing the window takes far longer than it should.
    signal(sig, SIG_DFL);
    alarm(kExitBackstopSeconds);
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_write_fd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    g_write_fd = fds[1];
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A host may start us with these blocked or the alarm ignored; the
    // threads made later (audio) inherit this mask.
    signal(SIGALRM, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals& TerminationSignals::install() {
    static TerminationSignals signals;
    return signals;
}

bool TerminationSignals::take() {
    if (read_fd_ < 0) return false;
    char buffer[16];
    bool got = false;
    while (read(read_fd_, buffer, sizeof buffer) > 0) got = true;
    return got;
}

}  // namespace tavrin::platform::x11
