"""The program tests of the Linux build, run against the Windows build under
Wine: a Linux test class mixed with WineSession starts every program of its
tests under Wine, in a fresh prefix for each X server it starts, from a
private copy of the staged Windows files. The checks themselves are the
Linux ones, so both builds answer to one table of behaviours.

    import wine_session
    linux = wine_session.linux_tests("test_input")
    ExitOnInput = wine_session.windows_twin(linux.ExitOnInput)
"""

import importlib.util
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
sys.path.insert(1, os.path.join(HERE, "..", "..", "x11", "program"))

import windows_files  # noqa: E402

# The Linux build's stage, for tests that put the two side by side; the
# shared session code then copies the Windows program from the Windows stage.
LINUX_STAGE = os.environ.get("TAVRIN_IT_STAGE") or os.path.join(windows_files.TOP, "build", "stage")
os.environ["TAVRIN_IT_STAGE"] = windows_files.stage()

import saver_session  # noqa: E402
from wineharness import Wine  # noqa: E402


LINUX_TESTS = os.path.join(HERE, "..", "..", "x11", "program")


def linux_tests(name):
    """The Linux test module `name` of tests/x11/program (loaded by path: a
    Windows test file may bear the same name)."""
    spec = importlib.util.spec_from_file_location("linux_" + name, os.path.join(LINUX_TESTS, name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class WineRun(saver_session.Run):
    def spawn(self, args, env, cwd):
        # A run-time error is reported on stderr only: no message box waits.
        return self.x.wine.spawn(args, env=dict(env, TAVRIN_NO_ERROR_BOX="1"), cwd=cwd)

    def stderr_lines(self):
        # Wine's sound driver looks for a MIDI sequencer that a machine
        # without a sound card lacks, and the ALSA library says so.
        return [line for line in super().stderr_lines() if not line.startswith("ALSA lib ")]


class WineSession:
    """Mixed in before a SaverTest class."""

    def start_server(self, width=None, height=None):
        x = super().start_server(width, height)
        x.wine = Wine(x, "program")
        self.addCleanup(x.wine.stop)  # cleanups run last-in first-out: before the server stops
        return x

    def trace_clock_ms(self):
        # The program's steady clock is QueryPerformanceCounter, which Wine
        # reads from the raw monotonic clock; Python's monotonic clock is
        # the one the system slews, hundreds of milliseconds apart after a
        # few hours.
        return time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000

    def start(self, *args, copy=None, x=None, env=None, cwd=None):
        return WineRun(x or self.x, copy or self.program_copy(), args, env=env, cwd=cwd)


def linux_run(x, args, copy_cleanup):
    """The Linux build's program started with `args` on the X server `x`
    (no Wine), from a copy of the Linux stage; `copy_cleanup` takes the
    copy's removal."""
    stage = os.environ["TAVRIN_IT_STAGE"]
    os.environ["TAVRIN_IT_STAGE"] = LINUX_STAGE
    try:
        copy = saver_session.ProgramCopy()
    finally:
        os.environ["TAVRIN_IT_STAGE"] = stage
    copy_cleanup(copy.remove)
    return saver_session.Run(x, copy, list(args))


def linux_stage_missing():
    """Why the Linux build cannot be put beside the Windows one, or None."""
    if os.path.exists(os.path.join(LINUX_STAGE, "Tavrin Screen Saver.scr")):
        return None
    return "the Linux build is not there: " + LINUX_STAGE


class BesideLinux(WineSession):
    """Mixed in before a SaverTest class whose checks compare the Windows
    build with the Linux build on X servers of their own: skipped when the
    Linux build is not there."""

    needs_server = False

    def setUp(self):
        super().setUp()
        missing = linux_stage_missing()
        if missing:
            self.skipTest(missing)


def windows_twin(linux_class, not_on_windows=None, pending=None):
    """The Linux test class with its programs under Wine. `not_on_windows`
    maps test names to the reason they do not apply to the Windows build,
    `pending` to the reason the Windows build does not pass them yet: both
    are reported as skipped with that reason."""
    body = {}
    for name, reason in list((not_on_windows or {}).items()) + list((pending or {}).items()):
        body[name] = unittest.skip(reason)(lambda self: None)
    twin = type(linux_class.__name__, (WineSession, linux_class), body)
    twin.__qualname__ = twin.__name__
    return twin


def main(pending=None):
    """Runs the file's tests; `pending` (a reason) skips them all, for
    behaviour the Windows build does not have yet."""
    missing = windows_files.screen_saver_missing() or pending
    if missing:
        print("SKIPPED-ALL: " + missing)
        sys.exit(0)
    result = unittest.main(verbosity=2, exit=False).result
    if result.testsRun and len(result.skipped) == result.testsRun:
        # ctest then counts the file as skipped, not as passed.
        print("SKIPPED-ALL: every test of this file is skipped")
    sys.exit(0 if result.wasSuccessful() else 1)
