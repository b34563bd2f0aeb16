// Writes the SWF files this project ships: `swfgen clock OUT.swf`.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/clock_movie.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "clock") != 0) {
        std::fprintf(stderr, "usage: %s clock OUT.swf\n", argv[0]);
        return 2;
    }
    auto bytes = tavrin::swf::writer::make_clock_movie(true);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
