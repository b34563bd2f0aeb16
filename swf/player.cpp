/*
 * Ties a parsed `Movie` to a `Stage`, an AVM1 `Vm`, a geometry cache and a render cache, all held
 * in `Player::Impl`. `load_file` reads the file with a size limit and hands the bytes to
 * `load_bytes`. `load_bytes` parses them and prebuilds geometry for every dictionary shape and
 * font glyph. `advance_frame` runs one frame through the Vm and Stage in a fixed order. After an
 * error it always fails. `render` paints the current stage into a buffer supplied by the caller.
 */
#include "tavrin/swf/player.h"

#include <chrono>
#include <iterator>

#include "avm1/vm.h"
#include "display/stage.h"
#include "parser/file_bytes.h"
#include "parser/movie_parser.h"
#include "render/object_painter.h"
#include "render/render_cache.h"
#include "tavrin/core/local_time.h"

namespace tavrin::swf {

Clock Clock::system() {
    Clock c;
    c.wall_ms = [] {
        using namespace std::chrono;
        // `system_clock` counts from the Unix epoch, so this is UTC wall time in milliseconds.
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    c.local_offset_s = [](std::int64_t utc_ms) { return core::local_offset_s(utc_ms); };
    return c;
}

struct Player::Impl final {
    // `stage` is built from `movie` and `limits`, and `vm` from `stage`. Members are constructed
    // in declaration order, so the fields must keep this order.
    Impl(Movie m, Clock c, Limits l)
        : limits(l), clock(std::move(c)), movie(std::move(m)), stage(movie, limits, clock.cpu_us, clock.steady_us),
          vm(stage, clock, limits) {
        // The painter captures `this`. That works because `Impl` lives behind a `unique_ptr` and
        // is never moved.
        stage.set_object_painter(
            [this](const DisplayObject& obj, const Matrix& m, const ColorTransform& cx, BitmapCanvas& into) {
                return paint_object(stage, obj, m, cx, geometry, limits, into);
            });
    }

    Limits limits;
    Clock clock;
    Movie movie;
    Stage stage;
    avm1::Vm vm;
    GeometryCache geometry;
    RenderCache picture;
    // Once set, every later `advance_frame` returns this error without running anything.
    std::string error;
    // False until the first `advance_frame`, so intervals and enterFrame are skipped on the first
    // frame.
    bool started = false;
};

Player::Player(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Player::~Player() = default;

tavrin::Expected<std::unique_ptr<Player>> Player::load_file(const std::string& path, Clock clock, Limits limits) {
    // A compressed file can only be smaller than what it inflates to.
    auto bytes = read_regular_file(path, limits.max_file_bytes);
    if (!bytes) return bytes.error();
    auto p = load_bytes(std::move(bytes.value()), std::move(clock), limits);
    // The path is prefixed to parse errors only. Read errors from `read_regular_file` are returned
    // as they are.
    if (!p) return tavrin::Error{path + ": " + p.error().message};
    return p;
}

tavrin::Expected<std::unique_ptr<Player>> Player::load_bytes(std::vector<std::uint8_t> bytes, Clock clock,
                                                             Limits limits) {
    auto movie = parse_movie(bytes, limits);
    if (!movie) return movie.error();
    auto impl = std::make_unique<Impl>(std::move(movie.value()), std::move(clock), limits);
    // Geometry is keyed by shape pointer. It is built up front for each shape and for each glyph
    // of each font.
    for (const auto& [id, ch] : impl->movie.dictionary) {
        if (auto* shape = std::get_if<std::shared_ptr<const Shape>>(&ch))
            impl->geometry.emplace(shape->get(), build_geometry(*shape));
        if (auto* font = std::get_if<std::shared_ptr<const Font>>(&ch))
            for (const auto& glyph : (*font)->glyphs) impl->geometry.emplace(glyph.get(), build_geometry(glyph));
    }
    return std::unique_ptr<Player>(new Player(std::move(impl)));
}

double Player::frame_rate() const { return impl_->movie.frame_rate; }
int Player::swf_version() const { return impl_->movie.version; }

std::uint32_t Player::background_argb() const {
    const Rgba& c = impl_->movie.background;
    // The alpha is forced to opaque, and the colour's alpha channel is ignored.
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

int Player::frame_width_px() const {
    const Rect& r = impl_->movie.frame_size;
    // Twips become pixels, truncated by integer division. The 64-bit difference cannot overflow.
    // For example, x_min 0 and x_max 11000 give 550.
    return static_cast<int>((static_cast<std::int64_t>(r.x_max) - r.x_min) / 20);
}

int Player::frame_height_px() const {
    const Rect& r = impl_->movie.frame_size;
    return static_cast<int>((static_cast<std::int64_t>(r.y_max) - r.y_min) / 20);
}

tavrin::Expected<bool> Player::advance_frame() {
    Impl& p = *impl_;
    if (!p.error.empty()) return tavrin::Error{p.error};
    p.vm.begin_frame();
    p.stage.begin_frame();
    // As in other players, enterFrame handlers run before the timelines
    // step, from the second frame on; then the new frames' actions run.
    if (p.started) {
        p.vm.run_intervals();
        p.vm.run_enter_frame();
    }
    p.started = true;
    // Each later step runs only if the earlier steps left no error.
    if (p.vm.error().empty()) p.stage.run_frame();
    if (p.stage.error().empty()) p.vm.run_queued_actions();
    if (p.stage.error().empty() && p.vm.error().empty()) p.vm.update_bound_text();
    std::string err = !p.stage.error().empty() ? p.stage.error() : p.vm.error();
    // Only an error whose text equals the budget's exceeded message is treated as a time cut. Any
    // other error stops the movie.
    if (!err.empty() && p.stage.budget().cut() && err == p.stage.budget().exceeded()) {
        // A frame cut by time keeps what it did so far; the movie plays on
        // unless it stays over its budget.
        p.stage.drop_frame();
        p.vm.drop_frame();
        err.clear();
    }
    // `finish` can still report an error after a frame was dropped, and that stops the movie.
    if (err.empty()) err = p.stage.budget().finish();
    if (!err.empty()) {
        p.error = "movie stopped: " + err;
        return tavrin::Error{p.error};
    }
    p.vm.collect_garbage();
    // Shapes created during the frame get geometry here, unless they already have it.
    for (auto& shape : p.stage.take_new_shapes())
        if (!p.geometry.count(shape.get())) p.geometry.emplace(shape.get(), build_geometry(shape));
    return p.stage.take_dirty();
}

void Player::render(std::uint32_t* argb_premul, int width, int height, int stride_px) const {
    // The caller's buffer is passed on with its stride counted in pixels, not bytes.
    impl_->picture.render(impl_->stage, impl_->geometry, {argb_premul, width, height, stride_px}, impl_->limits);
}

}  // namespace tavrin::swf
