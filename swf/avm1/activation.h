#pragma once
// The state of one running piece of code: timeline actions or a function
// call. Shared by the files that make up the machine.
#include <memory>
#include <string>
#include <vector>

#include "avm1/vm.h"

namespace tavrin::swf::avm1 {

struct Vm::Activation final {
    Object* this_obj = nullptr;
    std::vector<Object*> scope;           // outermost first, innermost last
    Object* locals = nullptr;             // function activations only
    std::weak_ptr<DisplayObject> base;    // the timeline the code belongs to
    std::weak_ptr<DisplayObject> target;  // changed by SetTarget
    std::vector<Value>* registers = nullptr;
    std::vector<Value> own_registers;
    std::shared_ptr<const std::vector<std::string>> constants;
    std::size_t block_start = 0;
    bool finished = false;  // Return or Throw ended the code
};

}  // namespace tavrin::swf::avm1
