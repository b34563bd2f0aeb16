/*
 * Reads a whole file into memory after checking that it is a regular file within a byte limit. On
 * Windows it checks the path's type, measures the stream and reads it in one call. Elsewhere it
 * opens without blocking and checks the type and size of the open descriptor itself. It then reads
 * in a loop that retries on interrupts.
 */
#include "parser/file_bytes.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <algorithm>
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrin::swf {

namespace {
tavrin::Error too_large(const std::string& path) { return tavrin::Error{path + " is larger than the limit"}; }
}  // namespace

#ifdef _WIN32

tavrin::Expected<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return tavrin::Error{path + " is not a regular file"};
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return tavrin::Error{"cannot open " + path};
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    if (size > max_bytes) return too_large(path);
    in.seekg(0);
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) return tavrin::Error{"cannot read " + path};
    return bytes;
}

#else

namespace {
// Closes the descriptor on every return path out of the function.
struct Fd final {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};
}  // namespace

tavrin::Expected<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    Fd f{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) return tavrin::Error{"cannot open " + path + ": " + std::strerror(errno)};
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return tavrin::Error{"cannot read " + path + ": " + std::strerror(errno)};
    // The descriptor is checked rather than the path, so the type tested is that of the file
    // actually read.
    if (!S_ISREG(st.st_mode)) return tavrin::Error{path + " is not a regular file"};
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_large(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on from where it stopped.
    while (got < bytes.size()) {
        ssize_t n = read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return tavrin::Error{"cannot read " + path + ": " + std::strerror(errno)};
        if (n == 0) break;  // the file shrank while it was read
        got += static_cast<std::size_t>(n);
    }
    // If the file shrank while it was read, the result holds only the bytes actually read.
    bytes.resize(got);
    return bytes;
}

#endif

}  // namespace tavrin::swf
