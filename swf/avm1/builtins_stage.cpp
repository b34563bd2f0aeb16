// The global Stage object: the movie's size in pixels, as scripts lay
// out by it. The picture is scaled to the output keeping proportions, so
// the size scripts see is the movie's own.
#include "avm1/vm.h"

namespace tavrin::swf::avm1 {

void install_stage_builtins(Vm& vm) {
    if (as_object(vm.get_member(vm.global(), "Stage"))) return;
    Object* stage = vm.make(Object::Kind::plain);
    if (!stage) return;
    const Rect& r = vm.stage().movie().frame_size;
    vm.set_member(stage, "width", (r.x_max - r.x_min) / 20.0);
    vm.set_member(stage, "height", (r.y_max - r.y_min) / 20.0);
    vm.set_member(stage, "scaleMode", std::string("showAll"));
    vm.set_member(stage, "align", std::string());
    vm.set_member(vm.global(), "Stage", stage);
}

}  // namespace tavrin::swf::avm1
