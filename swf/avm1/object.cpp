#include "avm1/object.h"

namespace tavrin::swf::avm1 {

Object* Heap::make(Object::Kind kind) {
    if (objects_.size() >= max_) return nullptr;
    objects_.push_back(std::make_unique<Object>());
    objects_.back()->kind = kind;
    return objects_.back().get();
}

void Heap::collect(std::span<Object* const> roots) {
    std::vector<Object*> work(roots.begin(), roots.end());
    auto visit = [&work](const Value& v) {
        if (Object* o = as_object(v)) work.push_back(o);
    };
    while (!work.empty()) {
        Object* o = work.back();
        work.pop_back();
        if (!o || o->marked) continue;
        o->marked = true;
        for (const auto& [k, v] : o->members) visit(v);
        work.push_back(o->proto);
        for (Object* s : o->scope) work.push_back(s);
    }
    std::size_t keep = 0;
    for (auto& o : objects_) {
        if (o->marked) {
            o->marked = false;
            objects_[keep++] = std::move(o);
        }
    }
    objects_.resize(keep);
    live_after_gc_ = keep;
}

}  // namespace tavrin::swf::avm1
