/*
 * Finds children by name, builds dotted target paths from the root, splits a placement matrix into
 * the scale and rotation that scripts see and rebuilds it from them, and tests for clip event
 * handlers.
 */
#include "display/display_object.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace tavrin::swf {
namespace {
bool same_name(const std::string& a, const std::string& b, bool case_sensitive) {
    if (case_sensitive) return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// Children are walked in depth order, so when two share a name the one at the lowest depth is
// returned; unnamed children never match.
std::shared_ptr<DisplayObject> DisplayObject::child_named(const std::string& n, bool case_sensitive) const {
    for (const auto& [d, c] : children)
        if (!c->name.empty() && same_name(c->name, n, case_sensitive)) return c;
    return nullptr;
}

std::string DisplayObject::target_path() const {
    if (!parent) return "_level0";
    return parent->target_path() + "." + name;
}

void DisplayObject::set_matrix(const Matrix& m) {
    matrix = m;
    xscale = std::hypot(m.a, m.b);
    yscale = std::hypot(m.c, m.d);
    // A mirrored matrix (negative determinant) shows as a negative y scale: a=1, b=0, c=0, d=-1
    // gives xscale 1, yscale -1, rotation 0.
    if (m.a * m.d - m.b * m.c < 0) yscale = -yscale;
    rotation = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
}

void DisplayObject::apply_rotation_scale() {
    double r = rotation * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    matrix.a = xscale * c;
    matrix.b = xscale * s;
    matrix.c = -yscale * s;
    matrix.d = yscale * c;
}

bool DisplayObject::handles(std::uint32_t event) const {
    if (!clip_actions) return false;
    for (const auto& a : *clip_actions)
        if (a.events & event) return true;
    return false;
}

}  // namespace tavrin::swf
