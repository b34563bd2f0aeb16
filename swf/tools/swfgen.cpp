// Writes SWF files: `swfgen clock OUT.swf` (the one this project ships) and
// `swfgen copy-heavy OUT.swf` (a hostile movie for the work budget).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/clock_movie.h"
#include "tools/stress_movies.h"

int main(int argc, char** argv) {
    using namespace tavrin::swf::writer;
    std::vector<std::uint8_t> bytes;
    if (argc == 3 && std::strcmp(argv[1], "clock") == 0) {
        bytes = make_clock_movie(true);
    } else if (argc == 3 && std::strcmp(argv[1], "copy-heavy") == 0) {
        bytes = make_copy_heavy_movie();
    } else {
        std::fprintf(stderr, "usage: %s clock|copy-heavy OUT.swf\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
