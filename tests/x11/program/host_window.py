"""A host window of our own on the test's X server, made through Xlib with
ctypes: a plain window that selects no input, so that nothing a test types
or clicks ends it. Also a check that nobody holds a grab."""

import ctypes
import ctypes.util

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
for name in ("XMapWindow", "XDestroyWindow"):
    getattr(_xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint]
_xlib.XCreateWindow.restype = ctypes.c_ulong
_xlib.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                ctypes.c_ulong, ctypes.c_void_p]
_xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_ulong]
_xlib.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                               ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

GRAB_SUCCESS = 0

_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]


class _Display:
    def __init__(self, name):
        self.dpy = _xlib.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + name)
        self.root = _xlib.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            _xlib.XCloseDisplay(self.dpy)
            self.dpy = None


class HostWindow:
    """A mapped top-level window at (x, y), width x height, titled `name`."""

    def __init__(self, x, name, left, top, width, height):
        self.d = _Display(x.display)
        self.id = _xlib.XCreateSimpleWindow(self.d.dpy, self.d.root, left, top, width, height, 0, 0, 0x202020)
        _xlib.XStoreName(self.d.dpy, self.id, name.encode())
        _xlib.XMapWindow(self.d.dpy, self.id)
        _xlib.XSync(self.d.dpy, 0)
        self.left, self.top = left, top

    @classmethod
    def input_only(cls, x, name, left, top, width, height):
        """The same, of the class that takes input and shows nothing."""
        host = cls.__new__(cls)
        host.d = _Display(x.display)
        input_only_class = 2
        host.id = _xlib.XCreateWindow(host.d.dpy, host.d.root, left, top, width, height, 0, 0, input_only_class,
                                      None, 0, None)
        _xlib.XStoreName(host.d.dpy, host.id, name.encode())
        _xlib.XMapWindow(host.d.dpy, host.id)
        _xlib.XSync(host.d.dpy, 0)
        host.left, host.top = left, top
        return host

    def resize(self, width, height):
        _xlib.XMoveResizeWindow(self.d.dpy, self.id, self.left, self.top, width, height)
        _xlib.XSync(self.d.dpy, 0)

    def destroy(self):
        if self.d.dpy and self.id:
            _xlib.XDestroyWindow(self.d.dpy, self.id)
            _xlib.XSync(self.d.dpy, 0)
            self.id = 0

    def close(self):
        self.d.close()


def nobody_grabs(x):
    """True when this client can take the keyboard and the pointer itself."""
    d = _Display(x.display)
    try:
        keyboard = _xlib.XGrabKeyboard(d.dpy, d.root, 0, 1, 1, 0) == GRAB_SUCCESS
        pointer = _xlib.XGrabPointer(d.dpy, d.root, 0, 0, 1, 1, 0, 0, 0) == GRAB_SUCCESS
        _xlib.XUngrabKeyboard(d.dpy, 0)
        _xlib.XUngrabPointer(d.dpy, 0)
        _xlib.XSync(d.dpy, 0)
        return keyboard and pointer
    finally:
        d.close()


class HeldSelection:
    """An X selection owned by this test until release(), as another client
    of the display would hold it."""

    def __init__(self, x, name):
        self.d = _Display(x.display)
        self.window = _xlib.XCreateSimpleWindow(self.d.dpy, self.d.root, 0, 0, 1, 1, 0, 0, 0)
        self.atom = _xlib.XInternAtom(self.d.dpy, name.encode(), 0)
        _xlib.XSetSelectionOwner(self.d.dpy, self.atom, self.window, 0)
        _xlib.XSync(self.d.dpy, 0)

    def atom_exists(self, name):
        """True once some client of the display has named the atom `name`."""
        return _xlib.XInternAtom(self.d.dpy, name.encode(), 1) != 0

    def release(self):
        if self.d.dpy:
            _xlib.XSetSelectionOwner(self.d.dpy, self.atom, 0, 0)
            _xlib.XSync(self.d.dpy, 0)
        self.d.close()
