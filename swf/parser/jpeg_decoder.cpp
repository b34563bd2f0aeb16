// JPEG decoding with libjpeg(-turbo). libjpeg reports fatal errors through
// a callback that must not return; it jumps back here with longjmp, so the
// code between setjmp and the jump holds only plain C data (no destructors
// may be skipped) and the pixels go into a malloc'd buffer.
#include "parser/jpeg_decoder.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace tavrin::swf {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }
void on_message(j_common_ptr) {}  // warnings about damaged data: the picture is used as far as it goes

struct RawImage {
    int width;
    int height;
    std::uint32_t* pixels;  // malloc'd
};

// Returns false when libjpeg refuses the data or the image is too large.
bool decode_raw(const std::uint8_t* data, std::size_t size, std::size_t max_pixels, RawImage* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = on_error;
    err.pub.output_message = on_message;
    out->pixels = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        static_cast<std::size_t>(cinfo.image_width) * cinfo.image_height > max_pixels || cinfo.image_width == 0 ||
        cinfo.image_height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Little-endian ARGB32 is B, G, R, A in memory.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->pixels = static_cast<std::uint32_t*>(
        std::calloc(static_cast<std::size_t>(out->width) * out->height, sizeof(std::uint32_t)));
    if (!out->pixels) jpeg_abort_decompress(&cinfo);
    while (out->pixels && cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(out->pixels + static_cast<std::size_t>(cinfo.output_scanline) * out->width);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (out->pixels) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out->pixels != nullptr;
}

}  // namespace

tavrin::Expected<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, std::size_t max_pixels) {
    static_assert(std::endian::native == std::endian::little, "ARGB32 is read as B, G, R, A bytes");
    RawImage raw{};
    if (data.empty() || !decode_raw(data.data(), data.size(), max_pixels, &raw))
        return tavrin::Error{"the JPEG data cannot be decoded"};
    DecodedImage img;
    img.width = raw.width;
    img.height = raw.height;
    img.pixels.assign(raw.pixels, raw.pixels + static_cast<std::size_t>(raw.width) * raw.height);
    std::free(raw.pixels);
    return img;
}

}  // namespace tavrin::swf
