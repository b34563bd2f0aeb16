// The embedded picture files. Their bytes are placed in the program by
// the generated embedded_files.cpp (an .incbin per file, see
// assets/CMakeLists.txt), which defines a begin and an end symbol for each.
#include "tavrin/assets/assets.h"

// PE files have no symbol visibility; there every symbol stays inside the
// program anyway.
#ifdef _WIN32
#define TAVRIN_ASSET_HIDDEN
#else
#define TAVRIN_ASSET_HIDDEN __attribute__((visibility("hidden")))
#endif

#define TAVRIN_ASSET(name)                                                                                       \
    extern "C" TAVRIN_ASSET_HIDDEN const std::uint8_t tavrin_asset_##name[];                                     \
    extern "C" TAVRIN_ASSET_HIDDEN const std::uint8_t tavrin_asset_##name##_end[];                               \
    namespace {                                                                                                  \
    std::span<const std::uint8_t> span_##name() {                                                                \
        return {tavrin_asset_##name, static_cast<std::size_t>(tavrin_asset_##name##_end - tavrin_asset_##name)}; \
    }                                                                                                            \
    }

TAVRIN_ASSET(background_bmp)
TAVRIN_ASSET(frame_edge_v_bmp)
TAVRIN_ASSET(frame_edge_h_bmp)
TAVRIN_ASSET(frame_corner_tl_bmp)
TAVRIN_ASSET(frame_corner_tr_bmp)
TAVRIN_ASSET(frame_corner_bl_bmp)
TAVRIN_ASSET(frame_corner_br_bmp)
TAVRIN_ASSET(tavrin_ico)
TAVRIN_ASSET(link_cur)

namespace tavrin::assets {

std::span<const std::uint8_t> background_bmp() { return span_background_bmp(); }

std::span<const std::uint8_t> frame_bmp(int index) {
    switch (index) {
        case 0:
        case 2: return span_frame_edge_v_bmp();
        case 1:
        case 3: return span_frame_edge_h_bmp();
        case 4: return span_frame_corner_tl_bmp();
        case 5: return span_frame_corner_tr_bmp();
        case 6: return span_frame_corner_bl_bmp();
        case 7: return span_frame_corner_br_bmp();
        default: return {};
    }
}

std::span<const std::uint8_t> window_icon_ico() { return span_tavrin_ico(); }

std::span<const std::uint8_t> link_cursor_cur() { return span_link_cur(); }

}  // namespace tavrin::assets
