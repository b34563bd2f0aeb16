// Writes the SWF files this project ships and its test movies:
//   swfgen clock OUT.swf        the clock this project ships
//   swfgen copy-heavy OUT.swf   a hostile movie for the frame work budget
//   swfgen features DIR         one NAME.swf per drawing feature movie
//   swfgen scripts DIR          one NAME.swf per script feature movie
// Beside the movies, DIR/frames.txt lists "NAME.swf FRAMES" for each: how
// many frames a movie plays before its picture settles.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/clock_movie.h"
#include "tools/feature_movies.h"
#include "tools/script_movies.h"
#include "tools/stress_movies.h"

namespace {
bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int save_all(const char* self, const std::string& dir, const std::vector<tavrin::swf::writer::NamedMovie>& movies) {
    std::ofstream frames(dir + "/frames.txt", std::ios::app);
    for (const auto& m : movies) {
        std::string path = dir + "/" + m.name + ".swf";
        if (!save(path, m.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", self, path.c_str());
            return 1;
        }
        frames << m.name << ".swf " << m.frames << "\n";
    }
    return frames ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace tavrin::swf::writer;
    const char* what = argc == 3 ? argv[1] : "";
    if (std::strcmp(what, "features") == 0) return save_all(argv[0], argv[2], feature_movies());
    if (std::strcmp(what, "scripts") == 0) return save_all(argv[0], argv[2], script_movies());
    std::vector<std::uint8_t> bytes;
    if (std::strcmp(what, "clock") == 0) {
        bytes = make_clock_movie(true);
    } else if (std::strcmp(what, "copy-heavy") == 0) {
        bytes = make_copy_heavy_movie();
    } else {
        std::fprintf(stderr, "usage: %s clock|copy-heavy OUT.swf | %s features|scripts DIR\n", argv[0], argv[0]);
        return 2;
    }
    if (save(argv[2], bytes)) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
}
