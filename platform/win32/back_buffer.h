#pragma once
// A window's persistent picture: a device-independent bitmap that cairo
// draws into and WM_PAINT copies to the window, so that uncovering the
// window never needs the program to paint again. RGB24: GDI leaves the
// alpha byte of what it draws at 0, which an ARGB32 picture would take as
// transparent.
#include <windows.h>

#include <cairo-win32.h>

#include "tavrin/platform/platform.h"

namespace tavrin::platform::win32 {

class BackBuffer final {
public:
    BackBuffer(PixelSize size, Rgb background);
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Keeps what was drawn; area that is new is filled with the background.
    void resize(PixelSize size);
    PixelSize size() const { return size_; }
    cairo_surface_t* surface() { return surface_; }
    // Copies a rectangle of the picture onto a device context, moved by
    // `offset` there.
    void present(HDC target, const RECT& r, POINT offset = {0, 0});

private:
    cairo_surface_t* surface_ = nullptr;
    PixelSize size_;
    Rgb background_;
};

}  // namespace tavrin::platform::win32
