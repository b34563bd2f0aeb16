#pragma once
// The X cursors the backend shows: the default arrow, a blank one for while
// the program hides the pointer, and the program's own cursor images.
#include "tavrin/platform/platform.h"  // before X11 headers: Xlib #defines None

#include <X11/Xlib.h>

#include <cstdint>
#include <map>

namespace tavrin::platform::x11 {

class CursorSet final {
public:
    CursorSet(Display* dpy, Window root);
    ~CursorSet();
    CursorSet(const CursorSet&) = delete;
    CursorSet& operator=(const CursorSet&) = delete;

    ::Cursor arrow() const { return arrow_; }
    ::Cursor blank() const { return blank_; }
    // An X cursor for the image, made once per image; the arrow when the
    // server cannot make colour cursors.
    ::Cursor for_image(const platform::Cursor& cursor);

private:
    Display* dpy_;
    Window root_;
    ::Cursor arrow_ = None;
    ::Cursor blank_ = None;
    std::map<std::uint64_t, ::Cursor> made_;
};

}  // namespace tavrin::platform::x11
