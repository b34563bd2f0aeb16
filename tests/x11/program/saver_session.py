"""Runs the built screen saver program on a private X server.

Every test works on a private copy of the staged program folder, under a
program file name of its own: the program counts any running process with
its own file name as another instance, so copies started by other test runs
on this machine would otherwise change the titles these tests look at.

Paths come from the environment (ctest sets them):
    TAVRIN_IT_STAGE       the staged program folder (program, Clock.swf, s14.mp3, Scr11.inf)
    TAVRIN_IT_BACKGROUND  the background picture as a BMP file
    TAVRIN_IT_SHOTS       (optional) a folder where failing picture checks leave their screenshot
"""

import array
import collections
import ctypes
import ctypes.util
import itertools
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

from x11harness import XServer, wait_until, window_manager_available  # noqa: E402

PROGRAM = "Tavrin Screen Saver.scr"
STAGE_FILES = ("Clock.swf", "s14.mp3", "Scr11.inf")
_copies = itertools.count(1)

# How long a busy machine may hold a process back: a tick run this much
# after its time is the machine's doing, not the program's (1.5 s has been
# seen under Wine with both cores kept busy).
SCHEDULING_DELAY_MS = 3000
# How many fresh starts a check that needs a quick look gets. Under Wine
# with both cores kept busy three were seen to come too late in a row.
LOOKS = 5


def busy_bound(seconds):
    """How long something that takes up to `seconds` on a quiet machine may
    take on a busy one: a program that waits for something else, or hangs,
    goes past it; scheduling delay does not, nor work that takes longer
    because more is running than there are processors (a build beside the
    tests: the load average says how much more)."""
    slowdown = max(1.0, os.getloadavg()[0] / (os.cpu_count() or 1))
    return seconds * slowdown + SCHEDULING_DELAY_MS / 1000


class Inconclusive(Exception):
    """A look that came too late to tell anything: the test, not the
    program, was slow."""


def until_conclusive(attempt, tries=LOOKS):
    """Calls `attempt(look)`, look counting from 0, which starts the program
    afresh and looks at it, until it returns without raising Inconclusive;
    fails after `tries` inconclusive looks."""
    reasons = []
    for look in range(tries):
        try:
            return attempt(look)
        except Inconclusive as e:
            reasons.append(str(e))
            print("inconclusive, starting again: %s" % e)
    raise AssertionError("no conclusive look in %d starts: %s" % (tries, "; ".join(reasons)))


def late_ticks(ticks):
    """Of ticks given as (ms, interval_ms) in order, each with the interval
    its timer had up to it, the ones that came a whole interval late beyond
    what scheduling delay explains: (index, ms, gap)."""
    out = []
    for i, ((a, _), (b, interval)) in enumerate(zip(ticks, ticks[1:]), 1):
        if b - a >= 2 * interval + SCHEDULING_DELAY_MS:
            out.append((i, b, b - a))
    return out


def timer_fault(ticks):
    """Why ticks (ms, interval_ms), the first being when the timer was set,
    show a timer that does not keep time, or None: a tick that missed two
    of its times in one gap, or two late ticks in a row. A busy machine
    delays single ticks; it does not make a timer skip time twice over."""
    for i, ((a, _), (b, interval)) in enumerate(zip(ticks, ticks[1:]), 1):
        if b - a >= 3 * interval + SCHEDULING_DELAY_MS:
            return "tick %d came %d ms after the one before, interval %d ms" % (i, b - a, interval)
    late = late_ticks(ticks)
    for (i, _, g), (j, _, h) in zip(late, late[1:]):
        if j == i + 1:
            return "ticks %d and %d both came a whole interval late (%d and %d ms)" % (i, j, g, h)
    return None


def stage_dir():
    path = os.environ.get("TAVRIN_IT_STAGE") or os.path.join(HERE, "..", "..", "..", "build", "stage")
    return os.path.abspath(path)


def background_bmp():
    path = os.environ.get("TAVRIN_IT_BACKGROUND") or os.path.join(stage_dir(), "..", "assets", "generated",
                                                                  "background.bmp")
    return os.path.abspath(path)


def _link_or_copy(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


class ProgramCopy:
    """The staged program in a temporary folder, under a unique file name.
    `omit` leaves staged files out; `replace` maps a staged file name to the
    bytes to put there instead."""

    def __init__(self, omit=(), replace=None):
        stage = stage_dir()
        source = os.path.join(stage, PROGRAM)
        if not os.path.exists(source):
            raise FileNotFoundError("the program is not built: %s (set TAVRIN_IT_STAGE)" % source)
        self.folder = tempfile.mkdtemp(prefix="tavrin-it-")
        self.name = "Tavrin Screen Saver it%d-%d.scr" % (os.getpid(), next(_copies))
        self.path = os.path.join(self.folder, self.name)
        _link_or_copy(source, self.path)
        replace = replace or {}
        for name in STAGE_FILES:
            target = os.path.join(self.folder, name)
            if name in replace:
                with open(target, "wb") as f:
                    f.write(replace[name])
            elif name not in omit:
                _link_or_copy(os.path.join(stage, name), target)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Trace:
    """The program's opt-in trace file: lines "<ms> <what> <detail>"."""

    LINE = re.compile(r"^(\d+) (\S+ \S+) ?(.*)$")

    def __init__(self, path):
        self.path = path

    def entries(self):
        """(ms, what, detail) for every complete line so far."""
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        out = []
        for line in text.split("\n")[:-1]:  # the last piece may still be written
            match = self.LINE.match(line)
            if match:
                out.append((int(match[1]), match[2], match[3]))
        return out

    def find(self, what, detail_pattern=".*"):
        return [e for e in self.entries() if e[1] == what and re.search(detail_pattern, e[2])]

    def wait_for(self, what, detail_pattern=".*", timeout=60.0):
        """The first entry of this kind whose detail matches."""
        found = wait_until(lambda: self.find(what, detail_pattern), timeout=timeout,
                           message="trace %r %r" % (what, detail_pattern))
        return found[0]

    def captions(self, label="Label2"):
        return [(ms, detail) for ms, what, detail in self.entries() if what == "caption " + label]


class Run:
    """One started program: its process, its trace, its windows."""

    def __init__(self, x, copy, args, env=None, cwd=None):
        self.x = x
        self.copy = copy
        fd, trace_path = tempfile.mkstemp(prefix="trace-", suffix=".txt", dir=copy.folder)
        os.close(fd)
        self.trace = Trace(trace_path)
        # A cache of the program's own in its folder: a test never writes
        # into the user's.
        extra = {"TAVRIN_TRACE": trace_path, "XDG_CACHE_HOME": os.path.join(copy.folder, "cache")}
        extra.update(env or {})
        self.proc = self.spawn([copy.path] + list(args), extra, cwd or copy.folder)

    def spawn(self, args, env, cwd):
        """Starts the program (the Windows tests start it under Wine)."""
        return self.x.spawn(args, env=env, cwd=cwd)

    @property
    def pid(self):
        return self.proc.pid

    def windows(self):
        """Ids of the program's windows (they carry its process id)."""
        result = subprocess.run(["xdotool", "search", "--pid", str(self.pid)], env=self.x.env(),
                                capture_output=True, text=True, timeout=30)
        return [int(w) for w in result.stdout.split()]

    def wait_for_window(self, timeout=60.0, viewable=True):
        def shown():
            for w in self.windows():
                try:
                    if not viewable or self.x.geometry(w).map_state == "IsViewable":
                        return w
                except LookupError:
                    pass
            return None

        return wait_until(shown, timeout=timeout, message="a window of process %d" % self.pid)

    def wait_cover(self, timeout=60.0):
        """The cover window, once it is shown and its Load step has run."""
        window = self.wait_for_window(timeout)
        self.wait_running(lambda: self.trace.find("caption Label6"), timeout, "caption Label6")
        return window

    def wait_running(self, condition, timeout, message):
        """Waits for `condition` while the program runs: a program that
        ends (a crash, say) fails the wait at once, with what it printed,
        rather than being waited for to the bound."""
        def met():
            if condition():
                return True
            if not self.running():
                raise AssertionError("the program ended (status %s) while waiting for %s:\n%s" % (
                    self.proc.returncode, message, "\n".join(self.stderr_lines()[-40:])))
            return False

        return wait_until(met, timeout=timeout, message=message)

    def wait_exit(self, timeout=30.0):
        return self.x.wait_exit(self.proc, timeout)

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        """Ends the program at once (a look at it that came too late is
        started again on a fresh run)."""
        if self.running():
            self.proc.kill()
        self.proc.wait()

    def caption_times(self, label="Label2"):
        """When each caption after the first (the title) was set, in ms."""
        return [ms for ms, _ in self.trace.captions(label)[1:]]

    def caption_texts(self, label="Label2"):
        return [text for _, text in self.trace.captions(label)[1:]]

    def loaded_audio_plugins(self):
        """True once the process has loaded GStreamer plugins, which it does
        only to play (or read) the audio."""
        try:
            with open("/proc/%d/maps" % self.pid) as f:
                return "/gstreamer-1.0/" in f.read()
        except OSError:
            return False

    def stderr_lines(self):
        return [line for line in self.proc.stderr.read().splitlines() if line.strip()]


def title(x, window, timeout=30):
    """The window's title as WM_NAME holds it ("" when empty). A window
    just shown may get the property a moment later (under Wine on a busy
    machine): it is waited for, up to `timeout` seconds."""
    out = ""

    def read():
        nonlocal out
        out = subprocess.run(["xprop", "-id", str(window), "WM_NAME"], env=x.env(), capture_output=True,
                             text=True, timeout=30).stdout
        return re.search(r'WM_NAME\(\w+\) =\s*("(.*)")?$', out.strip())

    try:
        match = wait_until(read, timeout=timeout, interval=0.1, message="WM_NAME")
    except TimeoutError:
        raise LookupError("window %s has no WM_NAME: %r" % (window, out)) from None
    return match.group(2) or ""


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


class Pointer:
    """The pointer image the server shows now, whoever set it (XFixes)."""

    def __init__(self, width, height, hot_spot, opaque_pixels):
        self.width, self.height, self.hot_spot, self.opaque_pixels = width, height, hot_spot, opaque_pixels

    @property
    def visible(self):
        return self.opaque_pixels > 0


def pointer(x):
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(x.display.encode())
    if not dpy:
        raise RuntimeError("cannot open " + x.display)
    try:
        major, minor = ctypes.c_int(4), ctypes.c_int(0)
        xfixes.XFixesQueryVersion(dpy, ctypes.byref(major), ctypes.byref(minor))
        image = xfixes.XFixesGetCursorImage(dpy)
        if not image:
            raise RuntimeError("no cursor image")
        try:
            c = image.contents
            opaque = sum(1 for i in range(c.width * c.height) if (c.pixels[i] >> 24) & 255)
            return Pointer(c.width, c.height, (c.xhot, c.yhot), opaque)
        finally:
            xlib.XFree(ctypes.cast(image, ctypes.c_void_p))
    finally:
        xlib.XCloseDisplay(dpy)


def pointer_visible(x):
    return pointer(x).visible


class SaverTest(unittest.TestCase):
    """A fresh X server and program copies for every test."""

    width, height = 1024, 768
    needs_server = True

    def start_server(self, width=None, height=None):
        x = XServer(width or self.width, height or self.height).start()
        self.addCleanup(x.stop)
        return x

    def setUp(self):
        self.x = self.start_server() if self.needs_server else None

    def server_for_look(self, look):
        """The test's own X server for its first look, a fresh one for each
        look after an inconclusive one (the program there is stopped, and
        a program on the screen would change the next start)."""
        return self.x if look == 0 else self.start_server()

    def program_copy(self, **kwargs):
        copy = ProgramCopy(**kwargs)
        self.addCleanup(copy.remove)
        return copy

    def start(self, *args, copy=None, x=None, env=None, cwd=None):
        """The program started with `args`, in `cwd` (default: its folder)."""
        return Run(x or self.x, copy or self.program_copy(), args, env=env, cwd=cwd)

    def trace_clock_ms(self):
        """Now, on the clock the program stamps its trace with (its steady
        clock), in milliseconds."""
        return time.monotonic() * 1000

    def assert_keeps_time(self, ticks):
        """Ticks (ms, interval_ms) by the trace's clock, the first when the
        timer was set, come from a timer that keeps time (timer_fault)."""
        fault = timer_fault(ticks)
        self.assertIsNone(fault, fault)

    def assert_stays_running(self, run, seconds):
        """Lets `seconds` pass and checks that the program is still there."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertTrue(run.running(), "the program ended (status %s)" % run.proc.poll())
            time.sleep(0.05)
        self.assertTrue(run.running())


# --------------------------------------------------------------- pictures

def pack(rgb):
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2]


class Picture:
    """A screenshot as one 32-bit value a pixel (0xRRGGBB), for counting and
    finding exact colours at C speed."""

    def __init__(self, shot):
        self.width, self.height = shot.width, shot.height
        n = shot.width * shot.height
        wide = bytearray(4 * n)
        wide[0::4] = shot.rgb[2::3]
        wide[1::4] = shot.rgb[1::3]
        wide[2::4] = shot.rgb[0::3]
        self.values = array.array("I")
        self.values.frombytes(bytes(wide))
        if sys.byteorder != "little":
            self.values.byteswap()
        self.shot = shot

    def pixel(self, x, y):
        v = self.values[y * self.width + x]
        return (v >> 16, (v >> 8) & 255, v & 255)

    def row(self, y, x0=0, x1=None):
        return self.values[y * self.width + x0:y * self.width + (self.width if x1 is None else x1)]

    def count(self, color, box=None):
        """Pixels of exactly `color` in box (x0, y0, x1, y1), ends excluded."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        v = pack(color)
        return sum(self.row(y, x0, x1).count(v) for y in range(max(0, y0), min(self.height, y1)))

    def histogram(self, box=None):
        """Counter of colours (packed 0xRRGGBB) in box."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        counts = collections.Counter()
        for y in range(max(0, y0), min(self.height, y1)):
            counts.update(self.row(y, x0, x1))
        return counts

    def count_where(self, predicate, box=None):
        """Pixels of box whose (r, g, b) satisfies predicate."""
        return sum(n for v, n in self.histogram(box).items() if predicate((v >> 16, (v >> 8) & 255, v & 255)))

    def bounds(self, color, box=None):
        """Smallest (x0, y0, x1, y1) holding every pixel of `color` in box, or None."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        v = pack(color)
        found = None
        for y in range(y0, y1):
            r = self.row(y, x0, x1)
            if v not in r:
                continue
            first = r.index(v) + x0
            last = x1 - 1 - r[::-1].index(v)
            if found is None:
                found = [first, y, last + 1, y + 1]
            else:
                found = [min(found[0], first), found[1], max(found[2], last + 1), y + 1]
        return tuple(found) if found else None

    def save(self, path):
        self.shot.save_ppm(path)


def keep_picture(pic, name):
    """Saves a screenshot for a post-mortem look when TAVRIN_IT_SHOTS names a folder."""
    folder = os.environ.get("TAVRIN_IT_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        pic.save(os.path.join(folder, name))


def read_bmp(path):
    """(width, height, rows) of an uncompressed 24-bit BMP; rows top first,
    each a bytes object of B, G, R triples."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24:
        raise ValueError("%s: %d bits per pixel" % (path, bits))
    stride = (width * 3 + 3) & ~3
    rows = [data[offset + y * stride: offset + y * stride + width * 3] for y in range(abs(height))]
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


class StretchedPicture:
    """A BMP stretched to a size the way a smoothing scaler does it: each
    screen pixel averages the source pixels it covers when the picture
    shrinks along an axis, and interpolates linearly when it grows. The
    background the cover window should show at a point."""

    def __init__(self, path, width, height):
        self.src_w, self.src_h, self.rows = read_bmp(path)
        self.wx = [self._weights(i, self.src_w / width, self.src_w) for i in range(width)]
        self.wy = [self._weights(i, self.src_h / height, self.src_h) for i in range(height)]

    @staticmethod
    def _weights(i, scale, n):
        if scale <= 1:
            f = min(max((i + 0.5) * scale - 0.5, 0), n - 1)
            a = int(f)
            t = f - a
            return [(a, 1 - t), (min(a + 1, n - 1), t)]
        lo, hi = i * scale, (i + 1) * scale
        out = []
        for k in range(int(lo), min(n, math.ceil(hi))):
            w = min(hi, k + 1) - max(lo, k)
            if w > 0:
                out.append((k, w / scale))
        return out

    def pixel(self, x, y):
        r = g = b = 0.0
        for sy, wy in self.wy[y]:
            row = self.rows[sy]
            for sx, wx in self.wx[x]:
                w = wx * wy
                r += w * row[3 * sx + 2]
                g += w * row[3 * sx + 1]
                b += w * row[3 * sx]
        return (r, g, b)


def difference(a, b):
    return max(abs(a[c] - b[c]) for c in range(3))


def main():
    unittest.main(verbosity=2)
