// JPEG encoding for fixtures, with libjpeg (declared in media_writer.h).
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tools/media_writer.h"

namespace tavrin::swf::writer {

std::vector<std::uint8_t> encode_jpeg(const Picture& p, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // libjpeg's standard error manager reports an error and exits instead of returning to this
    // function.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output itself and sets buffer and size once compression
    // finishes; the bytes are copied into the vector and then freed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One RGB row is refilled for each scanline, indexed by next_scanline, with alpha dropped, and
    // written on its own.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba& c = p.pixels[static_cast<std::size_t>(cinfo.next_scanline) * p.width + x];
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace tavrin::swf::writer
