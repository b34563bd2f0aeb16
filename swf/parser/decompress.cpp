/*
 * Turns a movie file into its uncompressed form. An uncompressed file is copied and cut to its
 * declared length. A zlib-compressed one is inflated after its copied 8-byte header, into a buffer
 * bounded both by the declared length and by what the compressed data could fill. The first
 * signature byte is then rewritten to 'F', so later parsing sees an uncompressed movie.
 */
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "parser/movie_parser.h"
#include "tavrin/core/little_endian.h"

namespace tavrin::swf {

// Inflates into a fixed buffer and returns the bytes written. Stopping at a full buffer or at the
// end of the stream is not an error, so data beyond the room is dropped and a stream cut short
// just yields fewer bytes.
tavrin::Expected<std::size_t> inflate_bounded(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return tavrin::Error{"zlib could not start"};
    zs.next_in = const_cast<Bytef*>(in.data());
    // avail_in is a 32-bit count, so input beyond UINT32_MAX bytes is never offered.
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = Z_OK;
    while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t produced = out.size() - zs.avail_out;
    inflateEnd(&zs);
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR)
        return tavrin::Error{"compressed SWF data is corrupt"};
    return produced;
}

tavrin::Expected<std::vector<std::uint8_t>> decompress_swf(std::span<const std::uint8_t> file, const Limits& limits) {
    if (file.size() < 8) return tavrin::Error{"not a SWF file: shorter than its header"};
    bool fws = file[0] == 'F' && file[1] == 'W' && file[2] == 'S';
    bool cws = file[0] == 'C' && file[1] == 'W' && file[2] == 'S';
    if (file[0] == 'Z' && file[1] == 'W' && file[2] == 'S')
        return tavrin::Error{"LZMA-compressed SWF files are not supported"};
    if (!fws && !cws) return tavrin::Error{"not a SWF file: bad signature"};
    std::size_t declared = core::le32(file.data() + 4);
    if (declared > limits.max_file_bytes)
        return tavrin::Error{"SWF declares " + std::to_string(declared) + " bytes, more than the limit of " +
                             std::to_string(limits.max_file_bytes)};
    if (declared < 8) return tavrin::Error{"SWF declares a length shorter than its header"};
    if (fws) {
        if (file.size() > limits.max_file_bytes) return tavrin::Error{"SWF file is larger than the limit"};
        std::vector<std::uint8_t> out(file.begin(), file.end());
        // Trailing bytes beyond the declared length are ignored, as players do.
        if (out.size() > declared) out.resize(declared);
        return out;
    }
    // Deflate expands at most about 1032 to 1: a small file that declares a
    // large size gets no more room than its data could fill.
    constexpr std::size_t kMaxInflateRatio = 1100;
    // Example: a 100-byte file declaring 10 MB gets room for only 92 * 1100 + 1024 = 102224 bytes.
    std::size_t room = std::min(declared - 8, (file.size() - 8) * kMaxInflateRatio + 1024);
    std::vector<std::uint8_t> out(8 + room);
    std::memcpy(out.data(), file.data(), 8);
    out[0] = 'F';
    auto n = inflate_bounded(file.subspan(8), std::span(out).subspan(8));
    if (!n) return n.error();
    out.resize(8 + *n);
    return out;
}

}  // namespace tavrin::swf
