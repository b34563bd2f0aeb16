"""Where the Windows build's files and the test helpers are (ctest sets the
paths through the environment; the defaults fit the usual build folders)."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
SCREEN_SAVER = "Tavrin Screen Saver.scr"
INSTALLER = "Tavrin Screen Saver.exe"
SETUP = "Tavrin Screen Saver Setup.exe"
PORTABLE_ZIP = "Tavrin Screen Saver.zip"


def _path(variable, default):
    return os.path.abspath(os.environ.get(variable) or os.path.join(TOP, default))


def stage():
    """The staged Windows screen saver and its files."""
    return _path("TAVRIN_WIN_STAGE", "build-win/stage")


def installer():
    return _path("TAVRIN_WIN_INSTALLER", "build-wintest/stage/" + INSTALLER)


def helper(name):
    return os.path.join(_path("TAVRIN_WIN_HELPERS", "build-wintest/helpers"), name)


def dist():
    """Where the setup package and the portable zip are made."""
    return _path("TAVRIN_WIN_DIST", "build-wintest/dist")


def screen_saver_missing():
    """Why the screen saver tests cannot run, or None when they can."""
    path = os.path.join(stage(), SCREEN_SAVER)
    if not os.path.exists(path):
        return "no Windows screen saver has been built (%s is missing)" % path
    return None

