// Writes the SWF files this project ships and its drawing fixtures:
//   swfgen clock OUT.swf
//   swfgen features DIR    (one NAME.swf per feature movie)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/clock_movie.h"
#include "tools/feature_movies.h"

namespace {
bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
    bool clock = argc == 3 && std::strcmp(argv[1], "clock") == 0;
    bool features = argc == 3 && std::strcmp(argv[1], "features") == 0;
    if (!clock && !features) {
        std::fprintf(stderr, "usage: %s clock OUT.swf | %s features DIR\n", argv[0], argv[0]);
        return 2;
    }
    if (clock) {
        if (save(argv[2], tavrin::swf::writer::make_clock_movie(true))) return 0;
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    for (const auto& m : tavrin::swf::writer::feature_movies()) {
        std::string path = std::string(argv[2]) + "/" + m.name + ".swf";
        if (!save(path, m.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
