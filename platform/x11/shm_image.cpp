#include "shm_image.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/shm.h>

#include <cstdlib>

#include "tavrin/core/memory.h"
#include "x11_connection.h"

namespace tavrin::platform::x11 {

namespace {

// Servers from MIT-SHM 1.2 on take the memory as a file descriptor. The
// server maps such memory many pages per fault, where a System V segment
// costs it a fault for every 4 KiB on its first read: at 3840 x 2160 that
// first read took longer than drawing the picture.
bool server_takes_fds(Display* dpy) {
    // Descriptors only pass over a local socket; sending one over TCP would
    // break the connection.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(ConnectionNumber(dpy), reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_UNIX)
        return false;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    return XShmQueryVersion(dpy, &major, &minor, &pixmaps) && (major > 1 || (major == 1 && minor >= 2));
}

}  // namespace

std::unique_ptr<ShmImage> ShmImage::create(Display* dpy, Visual* visual, int depth, PixelSize size) {
    if (!XShmQueryExtension(dpy) || depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return nullptr;
    std::unique_ptr<ShmImage> img(new ShmImage(dpy, size));
    img->image_ = XShmCreateImage(dpy, visual, 24, ZPixmap, nullptr, &img->info_, size.w, size.h);
    if (!img->image_ || img->image_->bits_per_pixel != 32 ||
        img->image_->bytes_per_line != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, size.w))
        return nullptr;
    img->bytes_ = static_cast<size_t>(img->image_->bytes_per_line) * static_cast<size_t>(size.h);
    if (!(server_takes_fds(dpy) && img->attach_file()) && !img->attach_segment()) return nullptr;
    img->image_->data = img->info_.shmaddr;
    img->surface_ =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img->info_.shmaddr), CAIRO_FORMAT_RGB24,
                                            size.w, size.h, img->image_->bytes_per_line);
    return img;
}

bool ShmImage::attach_file() {
    const int fd = memfd_create("tavrin-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* mem = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes_)) == 0)
        mem = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED) {
        close(fd);
        return false;
    }
    core::populate_memory(mem, bytes_);
    xcb_connection_t* c = XGetXCBConnection(dpy_);
    const std::uint32_t seg = xcb_generate_id(c);
    // The request takes the descriptor over, on success and on failure.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, seg, fd, 1));
    if (error) {
        std::free(error);
        munmap(mem, bytes_);
        return false;
    }
    info_.shmseg = seg;
    info_.shmid = -1;
    info_.shmaddr = static_cast<char*>(mem);
    info_.readOnly = True;
    mapped_ = attached_ = true;
    return true;
}

bool ShmImage::attach_segment() {
    info_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
    if (info_.shmid < 0) return false;
    void* mem = shmat(info_.shmid, nullptr, 0);
    // Marked for removal at once: the segment goes when both sides let go,
    // even if this process ends without cleaning up.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (mem == reinterpret_cast<void*>(-1)) return false;
    core::populate_memory(mem, bytes_);
    info_.shmaddr = static_cast<char*>(mem);
    info_.readOnly = True;
    ErrorTrap trap(dpy_);
    attached_ = XShmAttach(dpy_, &info_) && !trap.failed();
    return attached_;
}

ShmImage::~ShmImage() {
    if (surface_) cairo_surface_destroy(surface_);
    if (attached_) {
        XShmDetach(dpy_, &info_);
        XSync(dpy_, False);
    }
    if (info_.shmaddr) {
        if (mapped_) munmap(info_.shmaddr, bytes_);
        else shmdt(info_.shmaddr);
    }
    if (image_) {
        image_->data = nullptr;
        XDestroyImage(image_);
    }
}

void ShmImage::put(Drawable d, GC gc, const PixelRect& r) {
    cairo_surface_flush(surface_);
    XShmPutImage(dpy_, d, gc, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                 False);
    XSync(dpy_, False);
}

}  // namespace tavrin::platform::x11
