#include "avm1/object.h"

#include <unordered_set>

namespace tavrin::swf::avm1 {

void Object::set(std::string key, Value v) {
    auto [it, added] = members.insert_or_assign(std::move(key), std::move(v));
    if (!added) return;
    order.push_back(it->first);
    // Names deleted and set again leave old entries: drop them now and then.
    if (order.size() > 2 * members.size() + 16) {
        auto names = names_oldest_first();
        order.clear();
        for (auto& n : names)
            if (members.count(n)) order.push_back(std::move(n));
    }
}

std::vector<std::string> Object::names_oldest_first() const {
    std::vector<std::string> newest_first;
    std::unordered_set<std::string_view> seen;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (members.count(*it) && seen.insert(*it).second) newest_first.push_back(*it);
    std::vector<std::string> out;
    out.reserve(members.size());
    for (const auto& [k, v] : members)
        if (!seen.count(k)) out.push_back(k);
    out.insert(out.end(), newest_first.rbegin(), newest_first.rend());
    return out;
}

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
