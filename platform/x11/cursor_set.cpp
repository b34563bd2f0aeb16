/*
 * Makes and owns the X cursors: the standard arrow, an invisible one, and colour cursors built
 * from the program's images through the Render extension. Colour cursors are cached by image id
 * and freed with the set.
 */
#include "cursor_set.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <vector>

namespace tavrin::platform::x11 {

CursorSet::CursorSet(Display* dpy, Window root) : dpy_(dpy), root_(root) {
    arrow_ = XCreateFontCursor(dpy_, XC_left_ptr);
    // A 1x1 bitmap cursor with an empty mask shows nothing.
    char zero = 0;
    // The bitmap has no set bits, so the mask hides every pixel.
    Pixmap empty = XCreateBitmapFromData(dpy_, root_, &zero, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy_, empty);
}

CursorSet::~CursorSet() {
    for (auto& [id, c] : made_) XFreeCursor(dpy_, c);
    XFreeCursor(dpy_, blank_);
    XFreeCursor(dpy_, arrow_);
}

::Cursor CursorSet::for_image(const platform::Cursor& cursor) {
    const Image& img = cursor.image;
    // The cache key is the image id alone, so a later image with the same id gets the cursor made
    // first.
    if (auto it = made_.find(img.id); it != made_.end()) return it->second;
    int w = img.width, h = img.height;
    // Invalid images and servers without Render get the arrow. These cases are not cached, so each
    // call checks again.
    if (w <= 0 || h <= 0 || img.pixels.size() < static_cast<std::size_t>(w) * h) return arrow_;
    XRenderPictFormat* argb = XRenderFindStandardFormat(dpy_, PictStandardARGB32);
    int event_base = 0, error_base = 0;
    if (!argb || !XRenderQueryExtension(dpy_, &event_base, &error_base)) return arrow_;

    // Render wants premultiplied pixels; the program's images are straight.
    std::vector<std::uint32_t> data(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::uint32_t p = img.pixels[i], a = p >> 24;
        // For example, with alpha 128 and red 255: (255*128+127)/255 = 128, so 0x80FF0000 becomes
        // 0x80800000.
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        data[i] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
    }
    XImage* ximage = XCreateImage(dpy_, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(data.data()), w, h, 32, w * 4);
    // The pixels are in this machine's byte order; Xlib converts if the server's differs.
    ximage->byte_order = (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ? LSBFirst : MSBFirst;
    Pixmap pixmap = XCreatePixmap(dpy_, root_, w, h, 32);
    GC gc = XCreateGC(dpy_, pixmap, 0, nullptr);
    XPutImage(dpy_, pixmap, gc, ximage, 0, 0, 0, 0, w, h);
    XFreeGC(dpy_, gc);
    // Clearing the pointer keeps XDestroyImage from freeing the vector's memory.
    ximage->data = nullptr;  // owned by `data`
    XDestroyImage(ximage);
    Picture picture = XRenderCreatePicture(dpy_, pixmap, argb, 0, nullptr);
    ::Cursor made =
        XRenderCreateCursor(dpy_, picture, std::clamp(cursor.hot_x, 0, w - 1), std::clamp(cursor.hot_y, 0, h - 1));
    XRenderFreePicture(dpy_, picture);
    XFreePixmap(dpy_, pixmap);
    made_[img.id] = made;
    return made;
}

}  // namespace tavrin::platform::x11
