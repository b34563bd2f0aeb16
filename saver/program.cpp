#include "saver/program.h"

#include <memory>

#include "config/frm_config.h"
#include "cover/frm_cover.h"
#include "tavrin/forms/application.h"

namespace tavrin::saver {

namespace {
std::unique_ptr<FrmCover> g_cover;
std::unique_ptr<FrmConfig> g_config;

template <class F>
F& touch(std::unique_ptr<F>& slot) {
    if (!slot) slot = std::make_unique<F>(forms::Application::instance());
    slot->Load();
    return *slot;
}
}  // namespace

FrmCover& frmCover() { return touch(g_cover); }
FrmConfig& frmConfig() { return touch(g_config); }

void release_forms() {
    g_cover.reset();
    g_config.reset();
}

}  // namespace tavrin::saver
