#include "shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xutil.h>

#include "cairo/image_memory.h"
#include "x11_connection.h"

namespace tavrin::platform::x11 {

std::unique_ptr<ShmImage> ShmImage::create(Display* dpy, Visual* visual, int depth, PixelSize size) {
    if (!XShmQueryExtension(dpy) || depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return nullptr;
    std::unique_ptr<ShmImage> img(new ShmImage(dpy, size));
    img->image_ = XShmCreateImage(dpy, visual, 24, ZPixmap, nullptr, &img->info_, size.w, size.h);
    if (!img->image_ || img->image_->bits_per_pixel != 32 ||
        img->image_->bytes_per_line != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, size.w))
        return nullptr;
    const size_t bytes = static_cast<size_t>(img->image_->bytes_per_line) * static_cast<size_t>(size.h);
    img->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (img->info_.shmid < 0) return nullptr;
    void* mem = shmat(img->info_.shmid, nullptr, 0);
    // Marked for removal at once: the segment goes when both sides let go,
    // even if this process ends without cleaning up.
    shmctl(img->info_.shmid, IPC_RMID, nullptr);
    if (mem == reinterpret_cast<void*>(-1)) return nullptr;
    cairo::populate_memory(mem, bytes);
    img->info_.shmaddr = img->image_->data = static_cast<char*>(mem);
    img->info_.readOnly = True;
    ErrorTrap trap(dpy);
    img->attached_ = XShmAttach(dpy, &img->info_) && !trap.failed();
    if (!img->attached_) return nullptr;
    img->surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(mem), CAIRO_FORMAT_RGB24,
                                                        size.w, size.h, img->image_->bytes_per_line);
    return img;
}

ShmImage::~ShmImage() {
    if (surface_) cairo_surface_destroy(surface_);
    if (attached_) {
        XShmDetach(dpy_, &info_);
        XSync(dpy_, False);
    }
    if (info_.shmaddr) shmdt(info_.shmaddr);
    if (image_) {
        image_->data = nullptr;
        XDestroyImage(image_);
    }
}

void ShmImage::put(Drawable d, GC gc, const PixelRect& r) {
    cairo_surface_flush(surface_);
    XShmPutImage(dpy_, d, gc, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
    XSync(dpy_, False);
}

}  // namespace tavrin::platform::x11
