#pragma once
// The display list of a movie and the stepping of its timelines. Frame
// actions met while stepping are queued for the script machine, which runs
// them after the step.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display_object.h"
#include "display/drawing.h"
#include "display/frame_budget.h"
#include "display/morph_frames.h"
#include "parser/types.h"
#include "tavrin/swf/limits.h"

namespace tavrin::swf {

class BitmapCanvas;

struct QueuedAction final {
    std::weak_ptr<DisplayObject> clip;
    std::shared_ptr<const std::vector<std::uint8_t>> code;
    // Unload handlers run after their clip left the display list; this keeps it.
    std::shared_ptr<DisplayObject> removed;
};

class Stage final {
public:
    Stage(const Movie& movie, const Limits& limits, std::function<std::int64_t()> cpu_us = {},
          std::function<std::int64_t()> steady_us = {});
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    const Movie& movie() const { return movie_; }
    DisplayObject& root() { return *root_; }
    const DisplayObject& root() const { return *root_; }
    std::shared_ptr<DisplayObject> root_ptr() { return root_; }
    bool case_sensitive() const { return movie_.version >= 7; }

    // Enters the next frame of every playing clip (the first frame of the
    // root on the first call).
    void run_frame();
    // Moves a clip's playhead, rebuilding its display list as the timeline
    // describes it at that frame; the target frame's actions are queued.
    void goto_frame(DisplayObject& clip, int frame);
    int find_label(const DisplayObject& clip, const std::string& label) const;

    // Starts a new frame's budget of timeline tags, work and time.
    void begin_frame() {
        tags_applied_ = 0;
        budget_.start();
    }
    FrameBudget& budget() { return budget_; }

    bool has_actions() const { return !queue_.empty(); }
    QueuedAction pop_action();

    // Something that changes the picture happened since the last call.
    bool take_dirty() {
        bool d = dirty_;
        dirty_ = false;
        return d;
    }
    void mark_dirty() { dirty_ = true; }

    // A limit hit while stepping; the movie stops.
    const std::string& error() const { return error_; }
    // Forgets a frame cut by time: its error and the actions it left queued.
    void drop_frame() {
        error_.clear();
        queue_.clear();
    }
    std::size_t live_objects() const { return live_; }
    // Shapes made since the last call (a morph at a new ratio).
    std::vector<std::shared_ptr<const Shape>> take_new_shapes() { return morph_frames_.take_new(); }
    // Scripts place objects at depths from this up (their depth 0), clear
    // of what timelines place; a timeline going back leaves them be.
    static constexpr int kScriptDepth = 16384;
    // Puts a new instance of character `id` (0: an empty clip) at `depth`
    // of `parent`, replacing what stands there. None past the display
    // object or nesting limits: the script goes on without it.
    std::shared_ptr<DisplayObject> attach(DisplayObject& parent, std::uint16_t id, int depth, const std::string& name);
    // A text field made by a script, placed at `depth` like attach.
    std::shared_ptr<DisplayObject> attach_field(DisplayObject& parent, int depth, const std::string& name,
                                                std::shared_ptr<const EditText> field, const Matrix& m);
    // A bitmap shown by a script (attachBitmap), placed at `depth` like attach.
    std::shared_ptr<DisplayObject> attach_bitmap(DisplayObject& parent, int depth,
                                                 std::shared_ptr<const Bitmap> bitmap);
    // A copy of a clip next to it: same character, placement and handlers.
    std::shared_ptr<DisplayObject> duplicate(DisplayObject& clip, int depth, const std::string& name);
    // Takes an object off its parent's list (its unload handlers run).
    void remove_object(DisplayObject& obj);
    // Moves an object to `depth`, swapping with whatever is there.
    void swap_depths(DisplayObject& obj, int depth);
    // The clip's drawing-API shape, made on first use.
    Drawing& drawing_of(DisplayObject& clip);

    // Draws an object's content, its own placement left out, through a
    // matrix in pixels and a colour transform over a bitmap (a script's
    // BitmapData.draw); returns the path segments it drew, work the script
    // is charged for. The player, which owns the renderer, provides it;
    // without one nothing is drawn.
    using ObjectPainter =
        std::function<std::size_t(const DisplayObject&, const Matrix&, const ColorTransform&, BitmapCanvas&)>;
    void set_object_painter(ObjectPainter painter) { painter_ = std::move(painter); }
    std::size_t paint_object(const DisplayObject& obj, const Matrix& m, const ColorTransform& cx,
                             BitmapCanvas& into) const {
        return painter_ ? painter_(obj, m, cx, into) : 0;
    }

private:
    void step(DisplayObject& clip);
    void enter_frame(DisplayObject& clip, int frame, bool run_actions);
    void apply_tag(DisplayObject& clip, const ControlTag& tag, bool run_actions);
    void place(DisplayObject& clip, const PlaceObject& p);
    void apply_placement(DisplayObject& obj, const PlaceObject& p);
    static bool fill_leaf(DisplayObject& obj, const Character& ch);
    std::shared_ptr<DisplayObject> instantiate(DisplayObject& parent, std::uint16_t id, int depth);
    void rewind(DisplayObject& clip, int frame);
    void start_clip(DisplayObject& obj);
    bool room_for_script_object(const DisplayObject& parent) const;
    void remove(DisplayObject& clip, int depth);
    // Queues the clip's onClipEvent handlers for `event`.
    void queue_event(DisplayObject& d, std::uint32_t event);
    // Detaches a child; its unload handlers and those of the clips in it
    // are queued.
    void detach(const std::shared_ptr<DisplayObject>& child);
    void fail(std::string message);
    bool charge(std::size_t tags);

    const Movie& movie_;
    const Limits& limits_;
    std::size_t live_ = 0;
    std::size_t drawing_edges_ = 0;  // outlives the objects whose drawings count here
    std::shared_ptr<DisplayObject> root_;
    std::deque<QueuedAction> queue_;
    std::uint64_t tick_ = 0;
    std::size_t tags_applied_ = 0;
    FrameBudget budget_;
    bool dirty_ = false;
    std::string error_;
    MorphFrames morph_frames_;
    std::uint64_t unnamed_instances_ = 0;
    ObjectPainter painter_;
};

}  // namespace tavrin::swf
