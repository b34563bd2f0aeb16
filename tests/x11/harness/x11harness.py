"""Drives programs on a private X server for integration tests.

Standard library only; run with /usr/bin/python3. Outside tools: Xvfb,
xdotool (input through XTest), xwininfo and xwd (x11-utils, x11-apps), and
optionally openbox as a reparenting window manager.

    with XServer(width=1024, height=768) as x:
        proc = x.spawn(["./program", "/s"])
        win = x.wait_for_window("Lumarest/S")
        assert x.geometry(win).width == 1024
        x.mouse_move(10, 10); x.key("Escape")
        assert x.wait_exit(proc, 5) == 0
        shot = x.screenshot()
        print(shot.pixel(5, 5))
"""

import ctypes
import ctypes.util
import os
import queue
import re
import shutil
import signal
import subprocess
import threading
import time
from dataclasses import dataclass

from xwd import Screenshot, parse_xwd


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_xlib = None


def _load_xlib():
    global _xlib
    if _xlib is None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        _xlib = lib
    return _xlib

__all__ = ["XServer", "NestedHeads", "Geometry", "LineWatcher", "Screenshot", "wait_until", "window_manager_available"]

WINDOW_MANAGERS = ("openbox",)


def wait_until(condition, timeout=30.0, interval=0.05, message="condition"):
    """Calls `condition` until it returns something true and returns that;
    raises TimeoutError after `timeout` seconds. Timeouts are for a program
    that hangs: a busy machine may take many times the quiet one's time."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            raise TimeoutError("timed out waiting for " + message)
        time.sleep(interval)


def window_manager_available():
    """Name of a window manager the harness can start, or None."""
    for name in WINDOW_MANAGERS:
        if shutil.which(name):
            return name
    return None


class LineWatcher:
    """Collects a process's standard output line by line on a thread, so that
    a test can wait for a line without blocking forever."""

    def __init__(self, proc):
        self.proc = proc
        self.lines = []
        self._queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.proc.stdout:
                self._queue.put(line.rstrip("\n"))
        except (OSError, ValueError):
            pass  # the pipe was closed when the server stopped
        self._queue.put(None)

    def expect(self, pattern, timeout=10.0):
        """The first new line matching the regular expression (a re.Match);
        TimeoutError if none comes in time or the output ends."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            try:
                line = self._queue.get(timeout=max(0.0, left))
            except queue.Empty:
                line = None
            if line is None:
                raise TimeoutError("no line matching %r (got %r)" % (pattern, self.lines[-5:]))
            self.lines.append(line)
            match = re.search(pattern, line)
            if match:
                return match


@dataclass
class Geometry:
    x: int  # relative to the parent
    y: int
    abs_x: int  # on the screen
    abs_y: int
    width: int
    height: int
    map_state: str  # IsViewable, IsUnMapped, IsUnviewable


def _ere_escape(text):
    # xdotool matches titles with POSIX extended regular expressions.
    return re.sub(r"([.^$*+?()\[\]{}|\\])", r"\\\1", text)


class XServer:
    """An Xvfb server on a free display, with helpers to look at it and to
    type and click on it. Use as a context manager, or call start/stop."""

    def __init__(self, width=1280, height=1024, depth=24, window_manager=False):
        self.width, self.height, self.depth = width, height, depth
        self.want_wm = window_manager
        self.display = None
        self._xvfb = None
        self._wm = None
        self._children = []

    # -- life cycle -------------------------------------------------------
    def start(self):
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             "%dx%dx%d" % (self.width, self.height, self.depth), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        # Xvfb writes the display number once it accepts connections.
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self._xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        if self.want_wm:
            self.start_window_manager()
        return self

    def start_window_manager(self):
        name = window_manager_available()
        if not name:
            raise RuntimeError("no window manager installed")
        self._wm = subprocess.Popen([name, "--sm-disable"], env=self.env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id #" in self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                   timeout=10, message="the window manager")
        # The manager announces itself before it has finished starting, and a
        # window mapped in between may be left alone for good. Only a window
        # that really gets framed shows that it is ready.
        wait_until(self._window_gets_framed, timeout=20, interval=0, message="the window manager to frame a window")
        return name

    def _window_gets_framed(self):
        title = "x11harness-wm-check-%d" % os.getpid()
        proc = subprocess.Popen(["xlogo", "-name", title, "-geometry", "20x20+0+0"], env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = wait_until(lambda: self.find_windows(title), timeout=5, message="the check window")[0]
            root = self.root_window()
            wait_until(lambda: self.parent(window) not in (None, root), timeout=1)
            return True
        except TimeoutError:
            return False
        finally:
            proc.kill()
            proc.wait()

    def stop(self):
        for proc in self._children + ([self._wm] if self._wm else []):
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            for stream in (proc.stdin, proc.stdout, proc.stderr):
                if stream:
                    try:
                        stream.close()
                    except (OSError, ValueError):
                        pass
        self._children = []
        if getattr(self, "_dpy", None):
            _load_xlib().XCloseDisplay(self._dpy)
            self._dpy = None
        if self._xvfb and self._xvfb.poll() is None:
            self._xvfb.send_signal(signal.SIGTERM)
            try:
                self._xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
        self._xvfb = None

    def kill_server(self):
        """Ends the X server at once, as if the display went away under its clients."""
        if self._xvfb and self._xvfb.poll() is None:
            self._xvfb.kill()
            self._xvfb.wait()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- processes --------------------------------------------------------
    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.update(extra or {})
        return env

    def spawn(self, args, env=None, cwd=None, **popen_args):
        """Starts a program on this display; it is killed at stop() if still running."""
        popen_args.setdefault("stdout", subprocess.PIPE)
        popen_args.setdefault("stderr", subprocess.PIPE)
        popen_args.setdefault("text", True)
        proc = subprocess.Popen(args, env=self.env(env), cwd=cwd, **popen_args)
        self._children.append(proc)
        return proc

    def run(self, args, timeout=30, env=None, cwd=None):
        """Runs a program on this display to its end: CompletedProcess with text output."""
        return subprocess.run(args, env=self.env(env), cwd=cwd, timeout=timeout,
                              capture_output=True, text=True)

    @staticmethod
    def wait_exit(proc, timeout=10.0):
        """The exit status of `proc`; TimeoutError if it is still running after `timeout`."""
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("process %d still running" % proc.pid) from None

    def _run(self, args):
        result = subprocess.run(args, env=self.env(), capture_output=True, text=True, timeout=30)
        return result.stdout

    # -- windows ----------------------------------------------------------
    def find_windows(self, title):
        """Ids of the windows whose title is exactly `title`."""
        out = self._run(["xdotool", "search", "--name", "^%s$" % _ere_escape(title)])
        return [int(line) for line in out.split()]

    def wait_for_window(self, title, timeout=30.0):
        ids = wait_until(lambda: self.find_windows(title), timeout, message="window %r" % title)
        return ids[0]

    def geometry(self, window):
        out = self._run(["xwininfo", "-id", str(window)])

        def field(name):
            match = re.search(r"^\s*%s:\s*(\S+)" % re.escape(name), out, re.M)
            if not match:
                raise LookupError("window %s: no %s in xwininfo output" % (window, name))
            return match.group(1)

        return Geometry(int(field("Relative upper-left X")), int(field("Relative upper-left Y")),
                        int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                        int(field("Width")), int(field("Height")), field("Map State"))

    def root_window(self):
        out = self._run(["xwininfo", "-root"])
        return int(re.search(r"Window id: (0x[0-9a-f]+)", out).group(1), 16)

    def parent(self, window):
        out = self._run(["xwininfo", "-children", "-id", str(window)])
        match = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        return int(match.group(1), 16) if match else None

    def exists(self, window):
        return subprocess.run(["xwininfo", "-id", str(window)], env=self.env(),
                              capture_output=True).returncode == 0

    def screenshot(self, window=None):
        """The screen (or one window) as a Screenshot."""
        args = ["xwd", "-silent"] + (["-id", str(window)] if window else ["-root"])
        data = subprocess.run(args, env=self.env(), capture_output=True, timeout=30, check=True).stdout
        return parse_xwd(data)

    def quick_screenshot(self):
        """The whole screen as a Screenshot, read over a connection kept
        open (no xwd started): a look that must come soon after something
        happened. Falls back to screenshot() for an unusual pixel layout."""
        xlib = _load_xlib()
        if not getattr(self, "_dpy", None):
            self._dpy = xlib.XOpenDisplay(self.display.encode())
            if not self._dpy:
                raise RuntimeError("cannot open " + self.display)
        image = xlib.XGetImage(self._dpy, xlib.XDefaultRootWindow(self._dpy), 0, 0, self.width, self.height,
                               0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed on " + self.display)
        try:
            im = image.contents
            w, h = im.width, im.height
            if (im.bits_per_pixel, im.byte_order, im.bytes_per_line, im.red_mask, im.blue_mask) != \
                    (32, 0, 4 * w, 0xFF0000, 0xFF):
                return self.screenshot()
            raw = ctypes.string_at(im.data, 4 * w * h)
        finally:
            xlib.XDestroyImage(image)
        rgb = bytearray(3 * w * h)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return Screenshot(w, h, bytes(rgb))

    # -- input ------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(), check=True,
                       capture_output=True, timeout=30)

    def mouse_move(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, button=1):
        """1 left, 2 middle, 3 right (X numbering)."""
        self.xdotool("click", button)

    def key(self, *names):
        """Key names as xdotool knows them: Escape, Return, space, a, ctrl+c..."""
        self.xdotool("key", *names)

    def type_text(self, text):
        self.xdotool("type", text)


class NestedHeads(XServer):
    """A display of several monitors side by side, left to right from 0, 0:
    Xephyr with one screen per head, joined by Xinerama and without RandR,
    inside an Xvfb of its own. Programs see Xinerama heads; Wine sees one
    monitor per head, the first the primary. (Xvfb's own +xinerama puts
    every head at 0, 0.)

        with NestedHeads([(1920, 1080), (1280, 1024)]) as x: ...
    """

    def __init__(self, heads, depth=24):
        super().__init__(sum(w for w, _ in heads), max(h for _, h in heads), depth)
        self.heads = list(heads)
        self._outer = None

    def head_boxes(self):
        """(x0, y0, x1, y1) of each head on the display."""
        boxes, left = [], 0
        for w, h in self.heads:
            boxes.append((left, 0, left + w, h))
            left += w
        return boxes

    def start(self):
        self._outer = XServer(self.width + 16, self.height + 16, self.depth).start()
        read_fd, write_fd = os.pipe()
        screens = []
        for w, h in self.heads:
            screens += ["-screen", "%dx%dx%d" % (w, h, self.depth)]
        self._xvfb = subprocess.Popen(
            ["Xephyr", "-displayfd", str(write_fd), "+xinerama", "-extension", "RANDR", "-nolisten", "tcp",
             "-noreset"] + screens,
            pass_fds=(write_fd,), env=self._outer.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self._xvfb.kill()
            self._outer.stop()
            raise RuntimeError("Xephyr did not start")
        self.display = ":" + number
        return self

    def stop(self):
        super().stop()
        if self._outer:
            self._outer.stop()
            self._outer = None
