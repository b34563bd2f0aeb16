#pragma once
// Bounds that keep a hostile or broken movie from taking unbounded time or
// memory. Every limit that is hit is reported as an error to the caller.
#include <cstddef>
#include <cstdint>

namespace tavrin::swf {

struct Limits final {
    std::size_t max_file_bytes = 64u << 20;     // after decompression
    std::size_t max_tags = 500'000;             // over the whole file
    std::size_t max_shape_records = 1'000'000;  // over the whole file
    std::size_t max_styles_per_shape = 65'536;
    std::size_t max_frames = 65'535;  // per timeline
    std::size_t max_characters = 65'536;
    int max_display_depth = 32;                // sprites nested in sprites
    std::size_t max_display_objects = 20'000;  // instances alive at once
    // Shape records of the morph shapes made at the ratios a movie shows
    // them at, kept for the movie's life (about 50 bytes each).
    std::size_t max_morph_records = 250'000;
    std::size_t max_actions_per_frame = 2'000'000;        // bytecode steps per advance_frame
    std::size_t max_timeline_tags_per_frame = 1'000'000;  // tags applied by steps and gotos
    std::size_t max_stack = 65'536;                       // values on the AVM1 stack
    int max_call_depth = 128;                             // nested function calls
    std::size_t max_objects = 200'000;                    // live script objects
    std::size_t max_string_bytes = 1u << 20;              // one script string
    // Work one advance_frame may do in scripts and timelines: bytes copied
    // or allocated, and time, so that the host never waits long for a frame.
    std::size_t max_work_bytes_per_frame = 64u << 20;
    // A frame over this processor time is slow; a movie slow this many
    // frames in a row stops. One slow frame only delays the next.
    int max_frame_ms = 30;
    int max_slow_frames_in_a_row = 8;
    // A frame is cut here, its remaining scripts and steps dropped: by the
    // playing thread's processor time and, on a busy machine, by the clock.
    int max_frame_cut_ms = 120;
    int max_frame_wall_ms = 150;
    // Edges scripts draw with the drawing API, over all clips; past it
    // further edges are dropped and the movie plays on.
    std::size_t max_drawing_edges = 250'000;
    std::size_t max_intervals = 1'000;  // setInterval timers alive at once
    // Decoded bitmap pixels over the whole file; a bitmap past this is
    // kept undecoded and drawn as nothing, like a corrupt one.
    std::size_t max_bitmap_pixels = 16u << 20;
    // Path segments drawn per render; filter work counts with them (a
    // segment for every 4 pixels a filter pass handles).
    std::size_t max_render_segments = 4'000'000;
    double max_shape_extent_px = 1 << 20;  // larger shapes are not drawn
    // A copy of the picture kept between renders, so that a repaint where
    // only the top of the display list changed redraws only that; larger
    // outputs are drawn in full every time. 0 keeps no copy.
    std::size_t max_render_cache_bytes = 64u << 20;
};

}  // namespace tavrin::swf
