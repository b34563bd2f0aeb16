"""Runs Windows programs under Wine on a private X server, for tests.

Python 3 standard library; it builds on the X11 harness (tests/x11/harness)
for the X server, finding windows, input and screenshots.

    with XServer(1024, 768) as x:
        wine = Wine(x)                        # a fresh prefix, its own wineserver
        wine.map_drive("d", scratch_folder)   # D:\\ is scratch_folder
        result = wine.run([exe, "/s"], timeout=30)
        proc = wine.spawn([exe, "/s"])        # killed when the X server stops
        wine.stop()                           # ends every program of the prefix

Every prefix is a copy of one template prefix booted once per test run
(`wineharness.py template`, a ctest fixture): booting takes a quarter of a
minute, a copy well under a second. Programs run with WINEDEBUG=-all, no
.NET or browser engine, no desktop menu entries, no crash dialog, one
persistent wineserver per prefix (each program start then costs well under
a second), and ALSA pointed at a null device when the machine has no sound
card, so that audio can be opened and played silently.

Paths come from the environment (ctest sets them):
    TAVRIN_WINE_ROOT   where the template and the prefixes live
    TAVRIN_WINE_KEEP   (optional) keep prefixes after the tests, to look at them
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "x11", "harness"))

from x11harness import LineWatcher, XServer, wait_until  # noqa: E402

__all__ = ["LineWatcher", "Wine", "XServer", "wait_until", "wine_root", "visible_windows"]

BASE_ENV = {
    "WINEDEBUG": "-all",
    # No .NET, no browser engine (nothing here needs them, and their install
    # dialogs would wait for a click), no menu entries written into $HOME.
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    "WINEARCH": "win64",
}


def wine_root():
    path = os.environ.get("TAVRIN_WINE_ROOT") or os.path.join(HERE, "..", "..", "..", "build-wintest", "wine")
    return os.path.abspath(path)


def _template():
    return os.path.join(wine_root(), "template")


def _has_sound_card():
    try:
        with open("/proc/asound/cards") as f:
            return any(line.strip()[:1].isdigit() for line in f)
    except OSError:
        return False


def _alsa_config():
    """A configuration that adds a null playback device as the default, or
    None when there is a real sound card."""
    if _has_sound_card() or not os.path.exists("/usr/share/alsa/alsa.conf"):
        return None
    path = os.path.join(wine_root(), "asound-null.conf")
    if not os.path.exists(path):
        os.makedirs(wine_root(), exist_ok=True)
        with open(path + ".new", "w") as f:
            f.write("</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
        os.replace(path + ".new", path)
    return path


def _base_env(prefix):
    env = dict(BASE_ENV, WINEPREFIX=prefix)
    alsa = _alsa_config()
    if alsa:
        env["ALSA_CONFIG_PATH"] = alsa
    return env


def _quiet_run(args, env, timeout):
    """Runs a Wine tool to its end with its output in a file: Wine's service
    processes can inherit a pipe and hold it open long after the tool ends."""
    with tempfile.TemporaryFile() as out:
        result = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                timeout=timeout)
        out.seek(0)
        return result.returncode, out.read().decode(errors="replace")


def make_template():
    """Boots the prefix that every test copies."""
    root = wine_root()
    os.makedirs(root, exist_ok=True)
    target, fresh = _template(), _template() + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    with XServer(800, 600) as x:
        env = x.env(_base_env(fresh))
        started = time.monotonic()
        status, out = _quiet_run(["wine", "wineboot", "--init"], env, 300)
        if status != 0:
            raise RuntimeError("wineboot failed (%d): %s" % (status, out[-2000:]))
        # A program that crashes ends; no dialog waits for somebody to close it.
        _quiet_run(["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog",
                    "/t", "REG_DWORD", "/d", "0", "/f"], env, 120)
        _quiet_run(["wineserver", "-w"], env, 120)
        print("wine prefix booted in %.1f s" % (time.monotonic() - started))
    shutil.rmtree(target, ignore_errors=True)
    os.rename(fresh, target)


def _clone(template, prefix):
    """A copy of the template: files hard-linked, except the registry and
    the .ini files, which Wine rewrites in place."""
    if not os.path.isdir(os.path.join(template, "drive_c")):
        raise RuntimeError("no Wine prefix template in %s (run: wineharness.py template)" % template)
    subprocess.run(["cp", "-al", template + "/.", prefix], check=True)
    for folder, _dirs, files in os.walk(prefix):
        for name in files:
            if name.endswith((".reg", ".ini")):
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    with open(path, "rb") as f:
                        data = f.read()
                    os.unlink(path)
                    with open(path, "wb") as f:
                        f.write(data)


def visible_windows(x):
    """Ids of every window on the display that is mapped and viewable,
    the root window aside."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=x.env(),
                         capture_output=True, text=True, timeout=30).stdout
    root = x.root_window()
    return [int(w) for w in out.split() if int(w) != root]


class Wine:
    """A fresh Wine prefix with its own persistent wineserver, on an X server."""

    def __init__(self, x, name="wine"):
        self.x = x
        os.makedirs(wine_root(), exist_ok=True)
        self.prefix = tempfile.mkdtemp(prefix=name + "-", dir=wine_root())
        _clone(_template(), self.prefix)
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.system32 = os.path.join(self.drive_c, "windows", "system32")
        # Without --foreground the server returns once it accepts clients.
        subprocess.run(["wineserver", "--persistent"], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
        # The first program starts Wine's services; they keep the standard
        # handles they are given, so give them none of a test's pipes.
        _quiet_run(["wine", "cmd", "/c", "exit"], self.env(), 120)

    def env(self, extra=None):
        """The environment of a program of this prefix on the X server."""
        env = _base_env(self.prefix)
        env.update(extra or {})
        return self.x.env(env)

    def spawn(self, args, env=None, cwd=None, **popen_args):
        """Starts a Windows program (a Unix path or a Windows one); killed when the X server stops."""
        popen_args.setdefault("stdin", subprocess.DEVNULL)
        return self.x.spawn(["wine"] + list(args), env=self.env(env), cwd=cwd, **popen_args)

    def run(self, args, timeout=60, env=None, cwd=None):
        """Runs a Windows program to its end: (status, output and errors as one text)."""
        with tempfile.TemporaryFile() as out:
            proc = self.spawn(args, env=env, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
            try:
                status = proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise TimeoutError("%s still running after %s s" % (args[0], timeout)) from None
            out.seek(0)
            return status, out.read().decode(errors="replace")

    def reg_value(self, key, name):
        """A registry value as `reg query` shows it (text), or None when
        there is no such key or value."""
        status, out = self.run(["reg", "query", key, "/v", name], timeout=60)
        if status != 0:
            return None
        for line in out.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def map_drive(self, letter, folder):
        """Makes drive `letter` show the Unix folder `folder`."""
        link = os.path.join(self.prefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.path.abspath(folder), link)

    def windows_path(self, path):
        """The Windows name of a Unix path (C: for the prefix's drive, Z: for the rest)."""
        path = os.path.abspath(path)
        if path == self.drive_c or path.startswith(self.drive_c + os.sep):
            return "C:" + (path[len(self.drive_c):] or "\\").replace("/", "\\")
        return "Z:" + path.replace("/", "\\")

    def stop(self):
        """Ends every program of the prefix and its server, and removes the prefix."""
        subprocess.run(["wineserver", "--kill"], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if not os.environ.get("TAVRIN_WINE_KEEP"):
            shutil.rmtree(self.prefix, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:] != ["template"]:
        sys.exit("usage: wineharness.py template")
    make_template()
