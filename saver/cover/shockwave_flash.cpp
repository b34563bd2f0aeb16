#include "shockwave_flash.h"

#include <algorithm>
#include <cmath>

#include "tavrin/core/memory.h"
#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/trace.h"
#include "tavrin/platform/report.h"
#include "tavrin/swf/player.h"

namespace tavrin::saver {

ShockwaveFlash::ShockwaveFlash(forms::Form& form, std::string name, Setup setup)
    : forms::Control(form, std::move(name)), play_(setup.play), frames_(form, this->name() + ".frames") {
    Movie.set_quietly(std::move(setup.movie));
    Movie.on_changed([this](const std::string&) { load_movie(); });
    frames_.on_timer = [this] { next_frame(); };
}

ShockwaveFlash::~ShockwaveFlash() = default;

void ShockwaveFlash::load_movie() {
    player_.reset();
    frames_.Interval = 0;
    frame_stale_ = true;
    last_error_.clear();
    invalidate();
    auto& plat = form().app().platform();
    swf::Clock clock{[&plat] { return plat.wall_time_ms(); },
                     [&plat](std::int64_t t) { return plat.local_offset_s(t); }};
    auto loaded = swf::Player::load_file(platform::local_path(Movie.get()), clock);
    if (!loaded) return fail(loaded.error().message);
    player_ = std::move(loaded.value());
    if (auto first = player_->advance_frame(); !first) return fail(first.error().message);
    if (play_) {
        double fps = std::clamp(player_->frame_rate(), 1.0, 120.0);
        frames_.Interval = static_cast<int>(std::lround(1000.0 / fps));
    }
}

void ShockwaveFlash::next_frame() {
    if (!player_) return;
    auto changed = player_->advance_frame();
    if (!changed) return fail(changed.error().message);
    if (*changed) {
        frame_stale_ = true;
        if (shown()) invalidate();
    }
}

void ShockwaveFlash::fail(std::string why) {
    // The rest of the window goes on without the movie.
    player_.reset();
    frames_.Interval = 0;
    invalidate();
    forms::trace("movie error", why);
    if (!error_reported_) {
        error_reported_ = true;
        platform::write_error_line("the clock movie cannot be played: " + platform::shortened(why, 200));
    }
    last_error_ = std::move(why);
}

void ShockwaveFlash::placement_changed() { frame_stale_ = true; }

void ShockwaveFlash::paint(platform::Painter& painter, const platform::PixelRect& rect) {
    if (!player_ || rect.empty()) return;
    platform::PixelSize size{rect.w, rect.h};
    if (frame_stale_ || size != frame_size_) {
        // The player clears the buffer itself before it draws.
        core::resize_populated(frame_, static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h));
        player_->render(frame_.data(), rect.w, rect.h, rect.w);
        frame_size_ = size;
        frame_stale_ = false;
    }
    painter.draw_argb(frame_.data(), rect.w, rect.h, rect.w, rect.x, rect.y);
}

}  // namespace tavrin::saver
