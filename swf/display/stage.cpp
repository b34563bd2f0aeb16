#include "display/stage.h"

#include <map>

namespace tavrin::swf {

Stage::Stage(const Movie& movie, const Limits& limits, std::function<std::int64_t()> cpu_us,
             std::function<std::int64_t()> steady_us)
    : movie_(movie), limits_(limits), budget_(limits, std::move(cpu_us), std::move(steady_us)),
      morph_frames_(limits.max_morph_records) {
    root_ = std::make_shared<DisplayObject>(&live_);
    root_->timeline = &movie_.root;
    root_->self = root_;
}

void Stage::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

// Scripts can jump back and forth across long timelines; every tag that
// stepping or rebuilding touches counts against the frame's budget.
bool Stage::charge(std::size_t tags) {
    std::size_t before = tags_applied_;
    tags_applied_ += tags;
    if ((before >> 12) != (tags_applied_ >> 12) && !budget_.check_time()) {
        fail(budget_.exceeded());
        return false;
    }
    if (tags_applied_ <= limits_.max_timeline_tags_per_frame) return true;
    fail("timelines applied more than " + std::to_string(limits_.max_timeline_tags_per_frame) + " tags in one frame");
    return false;
}

Drawing& Stage::drawing_of(DisplayObject& clip) {
    if (!clip.drawing) clip.drawing = std::make_shared<Drawing>(&drawing_edges_, limits_.max_drawing_edges);
    return *clip.drawing;
}

QueuedAction Stage::pop_action() {
    QueuedAction a = std::move(queue_.front());
    queue_.pop_front();
    return a;
}

void Stage::run_frame() {
    ++tick_;
    if (root_->current_frame < 0) {
        root_->born_tick = tick_;
        enter_frame(*root_, 0, true);
        dirty_ = true;
        return;
    }
    step(*root_);
}

void Stage::step(DisplayObject& clip) {
    if (!error_.empty()) return;
    if (clip.born_tick != tick_ && clip.playing) {
        int n = clip.total_frames();
        // A one-frame timeline stays where it is: its frame is not entered again.
        if (n > 1) goto_frame(clip, (clip.current_frame + 1) % n);
    }
    std::vector<std::shared_ptr<DisplayObject>> kids;
    for (auto& [d, c] : clip.children)
        if (c->is_clip()) kids.push_back(c);
    for (auto& c : kids)
        if (c->parent == &clip) step(*c);
}

void Stage::goto_frame(DisplayObject& clip, int frame) {
    if (!clip.is_clip()) return;
    int n = clip.total_frames();
    if (frame < 0) frame = 0;
    if (frame >= n) frame = n - 1;
    if (frame == clip.current_frame) return;
    if (frame < clip.current_frame) {
        rewind(clip, frame);
        return;
    }
    for (int f = clip.current_frame + 1; f <= frame && error_.empty(); ++f) enter_frame(clip, f, f == frame);
}

void Stage::enter_frame(DisplayObject& clip, int frame, bool run_actions) {
    clip.current_frame = frame;
    for (const auto& tag : clip.timeline->frames[frame].tags) {
        if (!error_.empty() || !charge(1)) return;
        apply_tag(clip, tag, run_actions);
    }
}

void Stage::apply_tag(DisplayObject& clip, const ControlTag& tag, bool run_actions) {
    if (auto* p = std::get_if<PlaceObject>(&tag)) {
        place(clip, *p);
    } else if (auto* r = std::get_if<RemoveObject>(&tag)) {
        remove(clip, r->depth);
    } else if (auto* a = std::get_if<DoAction>(&tag); a && run_actions) {
        queue_.push_back({clip.self, a->code, nullptr});
    }
}

void Stage::remove(DisplayObject& clip, int depth) {
    auto it = clip.children.find(depth);
    if (it == clip.children.end()) return;
    detach(it->second);
    clip.children.erase(it);
    dirty_ = true;
}

void Stage::queue_event(DisplayObject& d, std::uint32_t event) {
    if (!d.clip_actions) return;
    for (const auto& a : *d.clip_actions)
        if ((a.events & event) && a.code)
            queue_.push_back({d.self, a.code, event == ClipAction::unload ? d.self.lock() : nullptr});
}

void Stage::detach(const std::shared_ptr<DisplayObject>& child) {
    child->parent = nullptr;
    std::vector<DisplayObject*> work{child.get()};
    // Bounded by the display-object limit; each node is visited once.
    while (!work.empty()) {
        DisplayObject* d = work.back();
        work.pop_back();
        queue_event(*d, ClipAction::unload);
        for (auto& [depth, c] : d->children) work.push_back(c.get());
    }
}

// Bitmaps and texts are placed like shapes, without a timeline; a font
// placed by mistake becomes an empty instance. False for a sprite.
bool Stage::fill_leaf(DisplayObject& obj, const Character& ch) {
    if (auto* b = std::get_if<std::shared_ptr<const Bitmap>>(&ch)) {
        obj.bitmap = *b;
    } else if (auto* t = std::get_if<std::shared_ptr<const StaticText>>(&ch)) {
        obj.static_text = *t;
    } else if (auto* e = std::get_if<std::shared_ptr<const EditText>>(&ch)) {
        obj.edit_text = *e;
        obj.text = (*e)->text;
    } else {
        return std::holds_alternative<std::shared_ptr<const Font>>(ch);
    }
    return true;
}

std::shared_ptr<DisplayObject> Stage::instantiate(DisplayObject& parent, std::uint16_t id, int depth) {
    auto it = movie_.dictionary.find(id);
    if (it == movie_.dictionary.end()) return nullptr;
    if (live_ >= limits_.max_display_objects) {
        fail("more than " + std::to_string(limits_.max_display_objects) + " display objects");
        return nullptr;
    }
    auto obj = std::make_shared<DisplayObject>(&live_);
    obj->self = obj;
    obj->character_id = id;
    obj->depth = depth;
    obj->parent = &parent;
    obj->born_tick = tick_;
    if (auto* shape = std::get_if<std::shared_ptr<const Shape>>(&it->second)) {
        obj->shape = *shape;
    } else if (auto* morph = std::get_if<std::shared_ptr<const MorphShape>>(&it->second)) {
        obj->morph = morph->get();
        obj->shape = morph_frames_.at(*obj->morph, 0);
    } else if (!fill_leaf(*obj, it->second)) {
        if (parent.nesting() + 1 > limits_.max_display_depth) {
            fail("movie clips nested deeper than " + std::to_string(limits_.max_display_depth));
            return nullptr;
        }
        obj->sprite = std::get<std::shared_ptr<const Sprite>>(it->second);
        obj->timeline = &obj->sprite->timeline;
    }
    return obj;
}

void Stage::apply_placement(DisplayObject& obj, const PlaceObject& p) {
    if (p.matrix && !obj.script_transform && !(obj.matrix == *p.matrix)) {
        obj.set_matrix(*p.matrix);
        dirty_ = true;
    }
    if (p.color && !obj.script_color && !(obj.color == *p.color)) {
        obj.color = *p.color;
        dirty_ = true;
    }
    if (p.ratio && obj.ratio != *p.ratio) {
        obj.ratio = *p.ratio;
        if (obj.morph) {
            obj.shape = morph_frames_.at(*obj.morph, obj.ratio);
            dirty_ = true;
        }
    }
    if (p.name) obj.name = *p.name;
    // A clip depth of 0 masks nothing; other players draw such an object
    // as an ordinary one.
    if (p.clip_depth && (obj.is_mask != (*p.clip_depth > 0) || obj.clip_depth != *p.clip_depth)) {
        obj.is_mask = *p.clip_depth > 0;
        obj.clip_depth = *p.clip_depth;
        dirty_ = true;
    }
    if (!p.filters.empty() && obj.filters != p.filters) {
        obj.filters = p.filters;
        dirty_ = true;
    }
    if (p.blend && obj.blend != *p.blend) {
        obj.blend = *p.blend;
        dirty_ = true;
    }
    if (p.opaque_background && obj.opaque_background != p.opaque_background) {
        obj.opaque_background = p.opaque_background;
        dirty_ = true;
    }
    if (p.visible && obj.visible != *p.visible) {
        obj.visible = *p.visible;
        dirty_ = true;
    }
    if (p.cache_as_bitmap && obj.cache_as_bitmap != *p.cache_as_bitmap) {
        obj.cache_as_bitmap = *p.cache_as_bitmap;
        dirty_ = true;
    }
}

void Stage::place(DisplayObject& clip, const PlaceObject& p) {
    auto existing = clip.children.find(p.depth);
    bool occupied = existing != clip.children.end();
    if (p.move && !p.character) {
        if (occupied) apply_placement(*existing->second, p);
        return;
    }
    // A placement of a new object at a depth already taken is ignored, as
    // other players do: replacing what stands there would let a sprite put
    // itself where one of its frames placed something else, nesting itself
    // one level deeper each time its timeline comes round.
    if (!p.character || (occupied && !p.move)) return;
    if (occupied && existing->second->character_id == *p.character) {
        apply_placement(*existing->second, p);
        return;
    }
    auto obj = instantiate(clip, *p.character, p.depth);
    if (!obj) return;
    // An instance the timeline places without a name is called "instanceN",
    // N counting such instances over the movie, as scripts written for other
    // players expect.
    if (!p.name) obj->name = "instance" + std::to_string(++unnamed_instances_);
    if (occupied && p.move) {
        // Replacing the character at a depth keeps the old placement.
        const auto& old = *existing->second;
        obj->set_matrix(old.matrix);
        obj->color = old.color;
        obj->name = old.name;
        obj->visible = old.visible;
    }
    if (occupied) detach(existing->second);
    clip.children[p.depth] = obj;
    apply_placement(*obj, p);
    dirty_ = true;
    if (obj->is_clip()) {
        obj->clip_actions = p.clip_actions;
        start_clip(*obj);
    }
}

// As in other players: construct and initialize handlers before the
// clip's first frame, load after it.
void Stage::start_clip(DisplayObject& obj) {
    queue_event(obj, ClipAction::construct | ClipAction::initialize);
    enter_frame(obj, 0, true);
    queue_event(obj, ClipAction::load);
}

int Stage::find_label(const DisplayObject& clip, const std::string& label) const {
    if (!clip.timeline) return -1;
    const auto& frames = clip.timeline->frames;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!frames[i].label.empty() && frames[i].label == label) return static_cast<int>(i);
    return -1;
}

// Going back replays the timeline from its first frame into a plan of what
// stands at each depth; instances that the plan keeps (same character at
// the same depth) survive with their script state, the rest are replaced.
void Stage::rewind(DisplayObject& clip, int frame) {
    std::map<int, PlaceObject> plan;
    for (int f = 0; f <= frame; ++f) {
        if (!charge(clip.timeline->frames[f].tags.size())) return;
        for (const auto& tag : clip.timeline->frames[f].tags) {
            if (auto* r = std::get_if<RemoveObject>(&tag)) {
                plan.erase(r->depth);
                continue;
            }
            auto* p = std::get_if<PlaceObject>(&tag);
            if (!p) continue;
            auto it = plan.find(p->depth);
            if (it == plan.end()) {
                if (p->character) plan[p->depth] = *p;
                continue;
            }
            PlaceObject& cur = it->second;
            if (!p->move) continue;
            if (p->character) cur.character = p->character;
            if (p->matrix) cur.matrix = p->matrix;
            if (p->color) cur.color = p->color;
            if (p->ratio) cur.ratio = p->ratio;
            if (p->name) cur.name = p->name;
            if (p->clip_depth) cur.clip_depth = p->clip_depth;
            if (!p->filters.empty()) cur.filters = p->filters;
            if (p->visible) cur.visible = p->visible;
            if (p->blend) cur.blend = p->blend;
            if (p->opaque_background) cur.opaque_background = p->opaque_background;
            if (p->cache_as_bitmap) cur.cache_as_bitmap = p->cache_as_bitmap;
        }
    }
    for (auto it = clip.children.begin(); it != clip.children.end();) {
        auto want = plan.find(it->first);
        bool timeline_object = it->first < kScriptDepth;
        if (timeline_object && (want == plan.end() || want->second.character != it->second->character_id)) {
            detach(it->second);
            it = clip.children.erase(it);
            dirty_ = true;
        } else {
            ++it;
        }
    }
    clip.current_frame = frame;
    for (auto& [depth, p] : plan) {
        if (!error_.empty()) return;
        // A survivor is moved into place: a plain placement at its depth
        // would be ignored.
        p.move = true;
        // A survivor takes the target frame's placement: what that frame
        // leaves unset is the identity, not what a later frame set.
        if (!p.matrix) p.matrix = Matrix{};
        if (!p.color) p.color = ColorTransform{};
        place(clip, p);
    }
    for (const auto& tag : clip.timeline->frames[frame].tags)
        if (std::holds_alternative<DoAction>(tag)) apply_tag(clip, tag, true);
}

}  // namespace tavrin::swf
