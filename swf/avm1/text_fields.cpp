// Text fields seen from scripts: a field bound to a variable shows the
// variable's value, and a named field's `text` member reads and sets what
// it shows.
#include "avm1/activation.h"

namespace tavrin::swf::avm1 {

namespace {

// A button has no variables of its own: a field in it binds to the
// timeline the button stands on.
DisplayObject& variable_owner(DisplayObject& parent) {
    return parent.sprite && parent.sprite->button && parent.parent ? *parent.parent : parent;
}

}  // namespace

// After a frame's scripts: every field whose variable is defined shows its
// value as text. The variable is looked up like a script on the field's
// timeline would (so "/:time", "_root.t" and "t" all work).
void Vm::update_bound_text() {
    std::vector<DisplayObject*> work{&stage_.root()};
    while (!work.empty() && error_.empty()) {
        DisplayObject* d = work.back();
        work.pop_back();
        for (auto& [depth, child] : d->children) {
            if (child->is_clip()) work.push_back(child.get());
            else if (child->edit_text && !child->edit_text->variable.empty()) show_variable(*child, variable_owner(*d));
        }
    }
}

// The scope of a script on the field's timeline.
Vm::Activation Vm::owner_activation(Object* self, DisplayObject& owner) {
    Activation act;
    act.this_obj = self;
    act.scope = {self};
    act.base = owner.self;
    act.target = owner.self;
    act.registers = &global_registers_;
    return act;
}

void Vm::show_variable(DisplayObject& field, DisplayObject& owner) {
    Object* self = clip_object(owner);
    if (!self) return;
    Activation act = owner_activation(self, owner);
    Value v = get_variable(field.edit_text->variable, act);
    if (!is_undefined(v)) set_field_text(field, to_string(v, version_), false);
}

// Setting the text of a bound field sets its variable too.
void Vm::set_field_text(DisplayObject& field, std::string text, bool from_script) {
    if (text.size() > limits_.max_string_bytes) text.resize(limits_.max_string_bytes);
    if (from_script && !field.edit_text->variable.empty() && field.parent) {
        DisplayObject& owner = variable_owner(*field.parent);
        if (Object* self = clip_object(owner)) {
            Activation act = owner_activation(self, owner);
            set_variable(field.edit_text->variable, make_string(text), act);
        }
    }
    if (text == field.text) return;
    field.text = std::move(text);
    stage_.mark_dirty();
}

}  // namespace tavrin::swf::avm1
