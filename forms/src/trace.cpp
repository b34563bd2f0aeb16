#include "tavrin/forms/trace.h"

#include <cstdio>
#include <string>

#include "tavrin/core/files.h"
#include "tavrin/forms/application.h"

namespace tavrin::forms {

namespace {

std::FILE* trace_file() {
    static std::FILE* file = [] {
        const auto path = core::environment_variable("TAVRIN_TRACE");
        return path && !path->empty() ? core::open_file(*path, "a") : nullptr;
    }();
    return file;
}

// Line breaks inside a detail would split the line.
std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

}  // namespace

bool trace_on() { return trace_file() != nullptr; }

void trace(std::string_view what, std::string_view detail) {
    std::FILE* f = trace_file();
    if (!f) return;
    long long ms = static_cast<long long>(Application::instance().platform().now_ms());
    std::fprintf(f, "%lld %.*s %s\n", ms, static_cast<int>(what.size()), what.data(), escaped(detail).c_str());
    std::fflush(f);
}

}  // namespace tavrin::forms
