#include "active_movie.h"

#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/runtime_error.h"
#include "tavrin/forms/trace.h"

namespace tavrin::saver {

ActiveMovie::ActiveMovie(forms::Form& form, std::string name, forms::Control* container)
    : forms::Control(form, std::move(name), container), player_(form.app().platform().create_audio_player()) {
    FileName.on_changed([this](const std::string&) {
        forms::trace("player FileName", FileName.get());
        player_->set_file(platform::local_path(FileName.get()));
    });
}

ActiveMovie::~ActiveMovie() = default;

void ActiveMovie::Run() {
    auto r = player_->run();
    forms::trace("player Run", r ? "ok" : r.error().message);
    if (!r) throw forms::RuntimeError(forms::err::AutomationError, r.error().message);
}

double ActiveMovie::CurrentPosition() {
    auto r = player_->current_position();
    if (forms::trace_on()) forms::trace("player CurrentPosition", r ? std::to_string(*r) : r.error().message);
    if (!r) throw forms::RuntimeError(forms::err::AutomationError, r.error().message);
    return *r;
}

void ActiveMovie::paint(platform::Painter& p, const platform::PixelRect& r) { p.fill_rect(r, platform::rgb(0, 0, 0)); }

}  // namespace tavrin::saver
