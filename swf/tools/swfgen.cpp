// Writes SWF files: `swfgen clock OUT.swf` (the one this project ships),
// `swfgen copy-heavy OUT.swf` (a hostile movie for the work budget) and
// `swfgen scripts DIR` (one NAME.swf per script feature movie).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/clock_movie.h"
#include "tools/script_movies.h"
#include "tools/stress_movies.h"

int main(int argc, char** argv) {
    using namespace tavrin::swf::writer;
    std::vector<std::uint8_t> bytes;
    if (argc == 3 && std::strcmp(argv[1], "clock") == 0) {
        bytes = make_clock_movie(true);
    } else if (argc == 3 && std::strcmp(argv[1], "copy-heavy") == 0) {
        bytes = make_copy_heavy_movie();
    } else if (argc == 3 && std::strcmp(argv[1], "scripts") == 0) {
        for (const auto& m : script_movies()) {
            std::string path = std::string(argv[2]) + "/" + m.name + ".swf";
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(m.bytes.data()), static_cast<std::streamsize>(m.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
                return 1;
            }
        }
        return 0;
    } else {
        std::fprintf(stderr, "usage: %s clock|copy-heavy OUT.swf | %s scripts DIR\n", argv[0], argv[0]);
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
