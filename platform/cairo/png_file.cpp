/*
 * Builds a complete PNG in memory and writes it in one call. Each row becomes a filter byte and
 * three colour bytes, the top byte of each pixel is dropped, all rows are deflated in one zlib
 * call, and the result is wrapped in IHDR, IDAT and IEND chunks after the signature.
 */
#include "cairo/png_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tavrin/core/files.h"

namespace tavrin::platform {

namespace {

// Big-endian, as PNG needs: 1600 becomes 00 00 06 40.
void Be32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& body) {
    Be32(file, static_cast<std::uint32_t>(body.size()));
    std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    // The CRC covers the type and body but not the length, hence the start offset taken after the
    // length.
    Be32(file, static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

}  // namespace

Expected<void> write_png_rgb24(const unsigned char* data, int width, int height, int stride, const std::string& path) {
    // Each row: filter byte 0, then R, G, B.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(height) * (3 * width + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        // Rows are found by stride, so padding at a row's end is skipped; shifting the 32-bit
        // value picks R, G and B whatever the machine's byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<unsigned char>(row[x] >> 16));
            raw.push_back(static_cast<unsigned char>(row[x] >> 8));
            raw.push_back(static_cast<unsigned char>(row[x]));
        }
    }
    // compressBound gives the worst-case size, so one compress2 call always has room; the buffer
    // is then cut to what was used.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return Error{"the picture could not be compressed"};
    packed.resize(packed_size);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    Be32(header, static_cast<std::uint32_t>(width));
    Be32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", {});

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(core::open_file(path, "wb"), &std::fclose);
    if (!f) return Error{path + ": cannot be written"};
    // The flush is checked as well, so a failed write surfaces here; the file is closed on every
    // return by the unique_ptr.
    if (std::fwrite(file.data(), 1, file.size(), f.get()) != file.size() || std::fflush(f.get()) != 0)
        return Error{path + ": cannot be written"};
    return {};
}

}  // namespace tavrin::platform
