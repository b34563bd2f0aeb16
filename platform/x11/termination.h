#pragma once
// SIGTERM and SIGINT as something the event loop can wait for: the signal
// handler only writes a byte into a pipe, and the loop reads it and closes
// the program's window in order. A second signal, or a loop that has not
// finished one second later, ends the process at once.
namespace tavrin::platform::x11 {

class TerminationSignals final {
public:
    // Installs the handlers once; later calls return the same object.
    static TerminationSignals& install();
    // The pipe's reading end, readable once a signal came.
    int fd() const { return read_fd_; }
    // True, once per signal, when one came; never waits.
    bool take();

private:
    TerminationSignals();
    int read_fd_ = -1;
};

}  // namespace tavrin::platform::x11
