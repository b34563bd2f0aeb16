#pragma once
// How a clip is composited, as scripts see it: `blendMode`, `filters`
// (with the flash.filters classes), `scrollRect` (with
// flash.geom.Rectangle), `cacheAsBitmap`, `opaqueBackground` and
// `setMask`.
#include <string>

#include "avm1/value.h"

namespace tavrin::swf {
class DisplayObject;
}

namespace tavrin::swf::avm1 {

class Vm;

void install_display_builtins(Vm& vm);
// The object at a dotted path under _global ("flash.geom"), made where missing.
struct Object;
Object* package(Vm& vm, const std::string& path);
// False when `name` is none of these members.
bool get_display_member(Vm& vm, DisplayObject& d, const std::string& name, Value& out);
bool set_display_member(Vm& vm, DisplayObject& d, const std::string& name, const Value& v);

}  // namespace tavrin::swf::avm1
