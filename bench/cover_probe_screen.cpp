#include "cover_probe_screen.h"

// After the project's headers: Xlib's macros (None, Bool...) would clash.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstring>

namespace tavrin::bench {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Grabber::Shared {
    Display* dpy = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
};

Grabber::Grabber() : x_(std::make_unique<Shared>()) {}

Grabber::~Grabber() {
    if (x_->attached) XShmDetach(x_->dpy, &x_->shm);
    if (x_->image) XDestroyImage(x_->image);  // a shared-memory image leaves its segment alone
    if (x_->shm.shmaddr) shmdt(x_->shm.shmaddr);
    if (x_->dpy) XCloseDisplay(x_->dpy);
}

bool Grabber::open() {
    x_->dpy = XOpenDisplay(nullptr);
    if (!x_->dpy || !XShmQueryExtension(x_->dpy)) return false;
    int screen = DefaultScreen(x_->dpy);
    width_ = DisplayWidth(x_->dpy, screen);
    height_ = DisplayHeight(x_->dpy, screen);
    // One image the size of the screen; each read fills its top-left corner.
    x_->image = XShmCreateImage(x_->dpy, DefaultVisual(x_->dpy, screen), DefaultDepth(x_->dpy, screen), ZPixmap,
                                nullptr, &x_->shm, width_, height_);
    if (!x_->image || x_->image->bits_per_pixel != 32) return false;
    x_->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(x_->image->bytes_per_line) * height_, IPC_CREAT | 0600);
    if (x_->shm.shmid < 0) return false;
    x_->shm.shmaddr = x_->image->data = static_cast<char*>(shmat(x_->shm.shmid, nullptr, 0));
    shmctl(x_->shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    x_->shm.readOnly = False;
    x_->attached = XShmAttach(x_->dpy, &x_->shm) != 0;
    return x_->attached;
}

bool Grabber::grab(const platform::PixelRect& r) {
    if (r.empty()) return false;
    // A sub-image of the shared one: the same memory, the rectangle's size.
    // The server writes its rows packed, 4 bytes a pixel.
    XImage sub = *x_->image;
    sub.width = r.w;
    sub.height = r.h;
    sub.bytes_per_line = r.w * 4;
    if (!XShmGetImage(x_->dpy, DefaultRootWindow(x_->dpy), &sub, r.x, r.y, AllPlanes)) return false;
    grabbed_ = r;
    return true;
}

std::uint32_t Grabber::at(int x, int y) const {
    const char* row = x_->image->data + static_cast<long>(y) * grabbed_.w * 4;
    std::uint32_t v;
    std::memcpy(&v, row + 4L * x, 4);
    return v & 0xFFFFFFu;
}

std::uint32_t Grabber::pixel(int x, int y) { return grab({x, y, 1, 1}) ? at(0, 0) : 0xFFFFFFFFu; }

long Grabber::count(const platform::PixelRect& r, std::uint32_t rgb) {
    if (!grab(r)) return 0;
    long n = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) n += at(x, y) == rgb;
    return n;
}

std::uint64_t Grabber::hash(const platform::PixelRect& r) {
    if (!grab(r)) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < r.h; ++y) {
        const char* row = x_->image->data + static_cast<long>(y) * r.w * 4;
        for (int x = 0; x < r.w; ++x) {
            std::uint32_t v;
            std::memcpy(&v, row + 4L * x, 4);
            h = (h ^ v) * 1099511628211ull;
        }
    }
    return h;
}

}  // namespace tavrin::bench
