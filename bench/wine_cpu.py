"""Steady CPU of the running screen saver, the Windows build under Wine next
to the Linux build, on Xvfb screens of one size, in the same run. Prints a
markdown table; never passes or fails. See bench/README.md."""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from cover_bench import CLK_TCK, Xvfb, ticks

SCR = 'Tavrin Screen Saver.scr'
WINE_ENV = {
    'WINEDEBUG': '-all',
    # No .NET or browser engine install dialogs, no menu entries.
    'WINEDLLOVERRIDES': 'mscoree,mshtml=;winemenubuilder.exe=d',
    'WINEARCH': 'win64',
}


def has_sound_card():
    try:
        with open('/proc/asound/cards') as f:
            return any(line.strip()[:1].isdigit() for line in f)
    except OSError:
        return False


def prefix_pids(prefix):
    """Every process whose environment names this Wine prefix."""
    want = ('WINEPREFIX=' + prefix).encode()
    out = []
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open('/proc/%s/environ' % name, 'rb') as f:
                if want in f.read().split(b'\0'):
                    out.append(int(name))
        except OSError:
            pass
    return out


def comm(pid):
    try:
        with open('/proc/%d/comm' % pid) as f:
            return f.read().strip()
    except OSError:
        return ''


def measure(groups, warmup, seconds):
    """CPU percent of one core for each group of pids over `seconds`, after
    `warmup`; a process that ends in between counts what it used until then."""
    time.sleep(warmup)
    pids = sorted({p for g in groups.values() for p in g()})
    before = {}
    for p in pids:
        try:
            before[p] = ticks(p)
        except OSError:
            pass
    time.sleep(seconds)
    used = {}
    for p, t in before.items():
        try:
            used[p] = ticks(p) - t
        except OSError:
            used[p] = 0
    out = {}
    for name, get in groups.items():
        members = set(get()) & set(used)
        out[name] = 100.0 * sum(used[p] for p in members) / CLK_TCK / seconds
    return out


class WinePrefix:
    """A fresh prefix with one persistent wineserver, booted once per run."""

    def __init__(self, folder, x):
        self.prefix = os.path.join(folder, 'prefix')
        self.env = x.env(dict(WINE_ENV, WINEPREFIX=self.prefix))
        if not has_sound_card():
            conf = os.path.join(folder, 'asound-null.conf')
            with open(conf, 'w') as f:
                f.write('</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n')
            self.env['ALSA_CONFIG_PATH'] = conf
        subprocess.run(['wineboot', '--init'], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300, check=False)
        subprocess.run(['wineserver', '-w'], env=self.env, timeout=300, check=False)
        subprocess.run(['wineserver', '-p'], env=self.env, timeout=60, check=True)
        subprocess.run(['wine', 'cmd', '/c', 'exit'], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=False)

    def server_pids(self):
        # The launcher is a shell script; the server binary is wineserver64.
        return [p for p in prefix_pids(self.prefix) if comm(p).startswith('wineserver')]

    def stop(self):
        subprocess.run(['wineserver', '-k'], env=self.env, timeout=60, check=False)


def run_wine(stage, prefix, x, opts):
    proc = subprocess.Popen(['wine', os.path.join(stage, SCR), '/s'], cwd=stage, env=prefix.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = lambda: [p for p in prefix_pids(prefix.prefix) if comm(p).lower().startswith('tavrin')]
    others = lambda: [p for p in prefix_pids(prefix.prefix)
                      if p not in program() and p not in prefix.server_pids()]
    try:
        got = measure({'program': program, 'wineserver': prefix.server_pids, 'wine services': others,
                       'X server': lambda: [x.proc.pid]}, opts.warmup, opts.seconds)
        got['services seen'] = sorted({comm(p) for p in others()})
        return got
    finally:
        for p in program():
            os.kill(p, signal.SIGTERM)
        proc.wait(30)


def run_linux(stage, x, opts):
    env = x.env({'PULSE_SERVER': 'unix:/nonexistent/pulse-socket'})
    proc = subprocess.Popen([os.path.join(stage, SCR), '/s'], cwd=stage, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return measure({'program': lambda: [proc.pid], 'X server': lambda: [x.proc.pid]},
                       opts.warmup, opts.seconds)
    finally:
        proc.terminate()
        proc.wait(30)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--linux-stage', required=True)
    ap.add_argument('--windows-stage', required=True)
    ap.add_argument('--size', default='1920x1080')
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--warmup', type=float, default=5)
    ap.add_argument('--seconds', type=float, default=15)
    opts = ap.parse_args()
    w, h = (int(v) for v in opts.size.split('x'))
    folder = tempfile.mkdtemp(prefix='wine-cpu-')
    rows = {'linux': [], 'wine': []}
    try:
        with Xvfb(w, h) as x:
            started = time.monotonic()
            prefix = WinePrefix(folder, x)
            print('Wine prefix booted in %.0f s' % (time.monotonic() - started))
            try:
                # Alternating, so that a change in the machine's load falls on both.
                for _ in range(opts.runs):
                    rows['wine'].append(run_wine(opts.windows_stage, prefix, x, opts))
                    time.sleep(1)
                    rows['linux'].append(run_linux(opts.linux_stage, x, opts))
                    time.sleep(1)
            finally:
                prefix.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print()
    print('| %s, `/s`, %d runs of %g s after %g s (median %% of one core) | Linux build | Windows build under Wine |'
          % (opts.size, opts.runs, opts.seconds, opts.warmup))
    print('|---|---|---|')
    names = ['program', 'wineserver', 'wine services', 'X server']
    totals = {k: [sum(r[n] for n in names if n in r) for r in v] for k, v in rows.items()}
    for name in names:
        cells = []
        for kind in ('linux', 'wine'):
            values = [r[name] for r in rows[kind] if name in r]
            cells.append('%.2f' % statistics.median(values) if values else '-')
        print('| %s | %s | %s |' % (name, cells[0], cells[1]))
    print('| **total** | **%.2f** | **%.2f** |' % (statistics.median(totals['linux']), statistics.median(totals['wine'])))
    ratio = statistics.median(totals['wine']) / max(statistics.median(totals['linux']), 1e-9)
    print()
    print('Windows build under Wine against the Linux build: %.1fx' % ratio)
    print('Wine services: ' + ', '.join(sorted({n for r in rows['wine'] for n in r['services seen']})))
    print('Each run (total): Linux %s; Wine %s' % (', '.join('%.2f' % t for t in totals['linux']),
                                                   ', '.join('%.2f' % t for t in totals['wine'])))


if __name__ == '__main__':
    main()
