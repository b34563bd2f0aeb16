// cover_probe: watches the screen of the running screen saver from outside,
// as a viewer would see it, with cheap shared-memory reads of the X
// server's screen. It starts the program itself, so that "start" is the
// moment of its exec.
//
//   cover_probe first-frame TRACE_FILE TIMEOUT_MS -- PROGRAM [ARGS...]
//       ms from exec until the first complete frame is on the screen: the
//       frame's light line, the bottom band and dark red verse text; and
//       from exec until the program's first trace line (its cover window
//       exists and its timers are armed).
//   cover_probe captions TRACE_FILE SECONDS -- PROGRAM [ARGS...]
//       runs the program with TAVRIN_TRACE=TRACE_FILE for SECONDS and prints,
//       for each caption change of the main verse label that changes its
//       text, the ms from the trace line to the first screen change of the
//       verse block.
//
// The program's trace clock and this one are both CLOCK_MONOTONIC.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cover_probe_screen.h"
#include "verse_box.h"

namespace {

using tavrin::bench::Grabber;
using tavrin::bench::now_ms;

pid_t start_program(char** argv, const char* trace) {
    pid_t pid = fork();
    if (pid == 0) {
        if (trace) setenv("TAVRIN_TRACE", trace, 1);
        execv(argv[0], argv);
        std::perror("cover_probe: exec");
        _exit(127);
    }
    return pid;
}

void stop_program(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The time of the first line of a trace file, or a negative number.
double first_trace_ms(const char* trace) {
    std::FILE* f = std::fopen(trace, "r");
    long long ms = -1;
    if (f && std::fscanf(f, "%lld", &ms) != 1) ms = -1;
    if (f) std::fclose(f);
    return static_cast<double>(ms);
}

int first_frame(Grabber& g, const char* trace, long timeout_ms, char** argv) {
    const int W = g.width(), H = g.height();
    tavrin::fit::VerseBox box = tavrin::fit::verse_box_for_screen(W, H);
    // The title's line lies in the top third of the block whatever the font's line box.
    const tavrin::platform::PixelRect title{box.rect.x + 2, box.rect.y + 2, box.rect.w - 4, box.rect.h / 3};
    std::FILE* clear = std::fopen(trace, "w");
    if (clear) std::fclose(clear);
    double t0 = now_ms();
    pid_t pid = start_program(argv, trace);
    double found = -1;
    long polls = 0;
    while (now_ms() - t0 < timeout_ms) {
        bool frame = g.pixel(2, H / 2) == 0xBDD797u;      // the light middle line of the left frame edge
        bool band = g.pixel(W / 4, H - 10) == 0x10211Fu;  // the dark band behind the credit line
        bool text = frame && band && g.count(title, 0x800000u) > 0;
        ++polls;
        if (text) {
            found = now_ms() - t0;
            break;
        }
        usleep(500);
    }
    stop_program(pid);
    if (found < 0) {
        std::printf("first-frame none\n");
        return 1;
    }
    double created = first_trace_ms(trace);
    std::printf("first-frame %.1f ms (poll every %.2f ms)\n", found, found / static_cast<double>(polls));
    if (created >= 0) std::printf("window-created %.1f ms\n", created - t0);
    return 0;
}

struct TraceReader {
    std::FILE* f = nullptr;
    std::string partial;
    // Complete new lines since the last call.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        char buf[8192];
        size_t n;
        while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) partial.append(buf, n);
        if (f) std::clearerr(f);
        for (size_t at; (at = partial.find('\n')) != std::string::npos; partial.erase(0, at + 1))
            out.push_back(partial.substr(0, at));
        return out;
    }
};

int captions(Grabber& g, const char* trace, double seconds, char** argv) {
    tavrin::fit::VerseBox box = tavrin::fit::verse_box_for_screen(g.width(), g.height());
    // Rows 20%..40% of the block: the first verse line with either line box.
    // Inset so that the clock, which touches the left outline layer, never counts.
    const tavrin::platform::PixelRect watch{box.rect.x + 3, box.rect.y + box.rect.h / 5, box.rect.w - 6,
                                            box.rect.h / 5};
    std::FILE* clear = std::fopen(trace, "w");
    if (clear) std::fclose(clear);
    double t0 = now_ms();
    pid_t pid = start_program(argv, trace);
    TraceReader reader;
    std::vector<double> changes, captions_at;
    std::string last_text;
    std::uint64_t last_hash = 0;
    long polls = 0;
    while (now_ms() - t0 < seconds * 1000) {
        if (!reader.f) reader.f = std::fopen(trace, "r");
        std::uint64_t h = g.hash(watch);
        double b = now_ms();
        ++polls;
        if (polls > 1 && h != last_hash) changes.push_back(b);
        last_hash = h;
        for (const std::string& line : reader.lines()) {
            long long ms = 0;
            char what[64] = {0};
            int used = 0;
            if (std::sscanf(line.c_str(), "%lld %63s %n", &ms, what, &used) < 2) continue;
            if (std::strcmp(what, "caption") != 0 || line.compare(used, 7, "Label2 ") != 0) continue;
            std::string text = line.substr(used + 7);
            if (text != last_text && !last_text.empty()) captions_at.push_back(static_cast<double>(ms));
            last_text = text;
        }
        usleep(500);
    }
    stop_program(pid);
    if (reader.f) std::fclose(reader.f);
    std::printf("poll every %.2f ms\n", polls ? seconds * 1000 / static_cast<double>(polls) : 0.0);
    for (double c : captions_at) {
        auto it = std::lower_bound(changes.begin(), changes.end(), c);
        if (it == changes.end()) std::printf("caption-repaint none\n");
        else std::printf("caption-repaint %.1f ms\n", *it - c);
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: cover_probe first-frame TRACE_FILE TIMEOUT_MS -- PROGRAM [ARGS...]\n"
                 "       cover_probe captions TRACE_FILE SECONDS -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int dash = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            dash = i;
            break;
        }
    }
    if (dash < 2 || dash + 1 >= argc) return usage();
    Grabber g;
    if (!g.open()) {
        std::fprintf(stderr, "cover_probe: no X display with the shared-memory extension\n");
        return 1;
    }
    std::string mode = argv[1];
    if (mode == "first-frame" && dash == 4) return first_frame(g, argv[2], std::atol(argv[3]), argv + dash + 1);
    if (mode == "captions" && dash == 4) return captions(g, argv[2], std::atof(argv[3]), argv + dash + 1);
    return usage();
}
