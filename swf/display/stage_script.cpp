// Display list changes that scripts make: attached, created, duplicated and
// removed clips, and depth swaps.
#include "display/stage.h"

namespace tavrin::swf {
namespace {

// The timeline of a clip made empty by a script: one frame, nothing on it.
const Timeline& empty_timeline() {
    static const Timeline t{{Frame{}}};
    return t;
}

}  // namespace

// A script that attaches in a loop, or nests clips in clips, meets the
// limits here and gets nothing back; the movie plays on. Scripts fill at
// most three quarters of the display objects allowed, so that the
// timelines of what they attached still have room.
bool Stage::room_for_script_object(const DisplayObject& parent) const {
    return parent.is_clip() && live_ + limits_.max_display_objects / 4 < limits_.max_display_objects &&
           parent.nesting() + 1 <= limits_.max_display_depth;
}

std::shared_ptr<DisplayObject> Stage::attach_field(DisplayObject& parent, int depth, const std::string& name,
                                                   std::shared_ptr<const EditText> field, const Matrix& m) {
    if (!room_for_script_object(parent)) return nullptr;
    auto obj = std::make_shared<DisplayObject>(&live_);
    obj->self = obj;
    obj->depth = depth;
    obj->parent = &parent;
    obj->born_tick = tick_;
    obj->name = name;
    obj->text = field->text;
    obj->edit_text = std::move(field);
    obj->set_matrix(m);
    if (auto old = parent.children.find(depth); old != parent.children.end()) detach(old->second);
    parent.children[depth] = obj;
    dirty_ = true;
    return obj;
}

std::shared_ptr<DisplayObject> Stage::attach_bitmap(DisplayObject& parent, int depth,
                                                    std::shared_ptr<const Bitmap> bitmap) {
    if (!bitmap || !room_for_script_object(parent)) return nullptr;
    auto obj = std::make_shared<DisplayObject>(&live_);
    obj->self = obj;
    obj->depth = depth;
    obj->parent = &parent;
    obj->born_tick = tick_;
    obj->bitmap = std::move(bitmap);
    if (auto old = parent.children.find(depth); old != parent.children.end()) detach(old->second);
    parent.children[depth] = obj;
    dirty_ = true;
    return obj;
}

std::shared_ptr<DisplayObject> Stage::attach(DisplayObject& parent, std::uint16_t id, int depth,
                                             const std::string& name) {
    if (!room_for_script_object(parent)) return nullptr;
    std::shared_ptr<DisplayObject> obj;
    if (id == 0) {
        obj = std::make_shared<DisplayObject>(&live_);
        obj->self = obj;
        obj->depth = depth;
        obj->parent = &parent;
        obj->born_tick = tick_;
        obj->timeline = &empty_timeline();
    } else {
        obj = instantiate(parent, id, depth);
        if (!obj) return nullptr;
    }
    obj->name = name;
    if (auto old = parent.children.find(depth); old != parent.children.end()) detach(old->second);
    parent.children[depth] = obj;
    dirty_ = true;
    if (obj->is_clip()) start_clip(*obj);
    return obj;
}

std::shared_ptr<DisplayObject> Stage::duplicate(DisplayObject& clip, int depth, const std::string& name) {
    if (!clip.parent || &clip == root_.get()) return nullptr;
    DisplayObject& parent = *clip.parent;
    // The copy replaces what is at its depth, which may be the original.
    auto keep = clip.self.lock();
    auto copy = attach(parent, clip.character_id, depth, name);
    if (!copy) return nullptr;
    copy->set_matrix(clip.matrix);
    copy->color = clip.color;
    copy->visible = clip.visible;
    copy->script_transform = clip.script_transform;
    copy->script_color = clip.script_color;
    copy->clip_actions = clip.clip_actions;
    if (clip.drawing && copy->is_clip()) drawing_of(*copy).copy_from(*clip.drawing);
    if (copy->is_clip()) {
        queue_event(*copy, ClipAction::construct | ClipAction::initialize);
        queue_event(*copy, ClipAction::load);
    }
    return copy;
}

void Stage::remove_object(DisplayObject& obj) {
    if (!obj.parent) return;
    DisplayObject& parent = *obj.parent;
    auto it = parent.children.find(obj.depth);
    if (it == parent.children.end() || it->second.get() != &obj) return;
    auto keep = it->second;
    parent.children.erase(it);
    detach(keep);
    dirty_ = true;
}

void Stage::swap_depths(DisplayObject& obj, int depth) {
    if (!obj.parent || obj.depth == depth) return;
    auto& kids = obj.parent->children;
    auto mine = kids.find(obj.depth);
    if (mine == kids.end() || mine->second.get() != &obj) return;
    auto self = mine->second;
    kids.erase(mine);
    if (auto other = kids.find(depth); other != kids.end()) {
        auto moved = other->second;
        kids.erase(other);
        moved->depth = obj.depth;
        kids[moved->depth] = moved;
    }
    obj.depth = depth;
    kids[depth] = self;
    dirty_ = true;
}

}  // namespace tavrin::swf
