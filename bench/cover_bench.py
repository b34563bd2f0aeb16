#!/usr/bin/python3
"""Figures for the cover window of the real program, on Xvfb screens of
the given sizes: time from start to the first complete frame, time from a
caption change to the new text on the screen, and the steady CPU share of
the program and its X server next to XScreenSaver's phosphor on a screen of
the same size. Prints a markdown table; judges nothing.

Run through cover_bench.sh, which builds what this needs.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

PHOSPHOR = '/usr/libexec/xscreensaver/phosphor'
CLK_TCK = os.sysconf('SC_CLK_TCK')


class Xvfb:
    """A private X server of one size; its pid is needed for its CPU time."""

    def __init__(self, width, height):
        self.size = '%dx%dx24' % (width, height)
        self.proc = None
        self.display = None

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ['Xvfb', '-displayfd', str(w), '-screen', '0', self.size, '-nolisten', 'tcp', '-noreset'],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError('Xvfb did not start')
        self.display = ':' + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def env(self, extra=None):
        e = dict(os.environ, DISPLAY=self.display)
        e.update(extra or {})
        return e


def ticks(pid):
    """utime + stime of a whole process (all its threads), in clock ticks."""
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_percent(pids, seconds):
    before = [ticks(p) for p in pids]
    time.sleep(seconds)
    after = [ticks(p) for p in pids]
    return [100.0 * (b - a) / CLK_TCK / seconds for a, b in zip(before, after)]


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def probe(args, size, stage, timeout):
    with Xvfb(*size) as x:
        out = subprocess.run(args, env=x.env(), cwd=stage, capture_output=True, text=True, timeout=timeout)
    return out.stdout.splitlines()


def first_frames(opts, size):
    times, created, polls = [], [], []
    trace = os.path.join(opts.tmp, 'trace.txt')
    for _ in range(opts.runs):
        args = [opts.probe, 'first-frame', trace, '15000', '--', opts.program, '/s']
        for line in probe(args, size, opts.stage, 60):
            parts = line.split()
            if parts[:1] == ['first-frame'] and parts[1] != 'none':
                times.append(float(parts[1]))
                polls.append(float(parts[5]))
            elif parts[:1] == ['window-created']:
                created.append(float(parts[1]))
    return times, created, polls


def caption_repaints(opts, size):
    times, polls = [], []
    trace = os.path.join(opts.tmp, 'trace.txt')
    for _ in range(opts.caption_runs):
        args = [opts.probe, 'captions', trace, str(opts.caption_seconds), '--', opts.program, '/s']
        for line in probe(args, size, opts.stage, opts.caption_seconds + 60):
            parts = line.split()
            if parts[:1] == ['caption-repaint'] and parts[1] != 'none':
                times.append(float(parts[1]))
            elif parts[:1] == ['poll']:
                polls.append(float(parts[2]))
    return times, polls


def steady_cpu(args, size, cwd, opts):
    """CPU % of one core of the program and of its X server, after a warm-up."""
    with Xvfb(*size) as x:
        proc = subprocess.Popen(args, env=x.env(), cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(opts.warmup)
            if proc.poll() is not None:
                raise RuntimeError('%s ended early' % args[0])
            return cpu_percent([proc.pid, x.proc.pid], opts.seconds)
        finally:
            stop(proc)


def median_range(values, digits=1):
    if not values:
        return 'none'
    fmt = '%.' + str(digits) + 'f'
    med = fmt % statistics.median(values)
    return '%s (%s-%s, n=%d)' % (med, fmt % min(values), fmt % max(values), len(values))


def measure(opts, size):
    row = {}
    ff, created, ff_poll = first_frames(opts, size)
    row['first'] = median_range(ff)
    row['created'] = median_range(created)
    row['first_poll'] = median_range(ff_poll, 2)
    cr, cr_poll = caption_repaints(opts, size)
    row['caption'] = median_range(cr)
    row['caption_poll'] = median_range(cr_poll, 2)
    prog, prog_x, phos, phos_x = [], [], [], []
    text = os.path.join(opts.root, 'README.md')
    for _ in range(opts.cpu_runs):
        p, px = steady_cpu([opts.program, '/s'], size, opts.stage, opts)
        prog.append(p)
        prog_x.append(px)
        q, qx = steady_cpu([PHOSPHOR, '-root', '-program', 'cat ' + text], size, opts.tmp, opts)
        phos.append(q)
        phos_x.append(qx)
    row['cpu'] = [median_range(v, 2) for v in (prog, prog_x, [a + b for a, b in zip(prog, prog_x)],
                                                 phos, phos_x, [a + b for a, b in zip(phos, phos_x)])]
    total_prog = statistics.median([a + b for a, b in zip(prog, prog_x)])
    total_phos = statistics.median([a + b for a, b in zip(phos, phos_x)])
    row['ratio'] = '%.1f' % (total_prog / total_phos) if total_phos > 0 else 'n/a'
    return row


def print_table(opts, sizes, rows):
    names = ['%dx%d' % s for s in sizes]
    print('| figure | ' + ' | '.join(names) + ' |')
    print('|---|' + '---|' * len(names))

    def line(label, key, index=None):
        cells = [r[key] if index is None else r[key][index] for r in rows]
        print('| %s | %s |' % (label, ' | '.join(cells)))

    line('exec to first complete frame on screen, ms', 'first')
    line('  of which exec to cover window created (first trace line), ms', 'created')
    line('  screen read every, ms', 'first_poll')
    line('caption change (trace line) to new text on screen, ms', 'caption')
    line('  screen read every, ms', 'caption_poll')
    cpu = 'CPU %% of one core, %g s after a %g s warm-up' % (opts.seconds, opts.warmup)
    line(cpu + ': screen saver', 'cpu', 0)
    line(cpu + ': its X server', 'cpu', 1)
    line(cpu + ': screen saver + X server', 'cpu', 2)
    line(cpu + ': phosphor -root', 'cpu', 3)
    line(cpu + ': its X server', 'cpu', 4)
    line(cpu + ': phosphor + X server', 'cpu', 5)
    line('screen saver + X / phosphor + X (medians)', 'ratio')


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', required=True)
    ap.add_argument('--root', required=True)
    ap.add_argument('--tmp', required=True)
    ap.add_argument('--sizes', default='1920x1080,3840x2160')
    ap.add_argument('--runs', type=int, default=5, help='first-frame runs per size')
    ap.add_argument('--caption-runs', type=int, default=2)
    ap.add_argument('--caption-seconds', type=float, default=22.0)
    ap.add_argument('--cpu-runs', type=int, default=2)
    ap.add_argument('--warmup', type=float, default=5.0)
    ap.add_argument('--seconds', type=float, default=15.0)
    opts = ap.parse_args()
    opts.stage = os.path.join(opts.build, 'stage')
    opts.program = os.path.join(opts.stage, 'Tavrin Screen Saver.scr')
    opts.probe = os.path.join(opts.build, 'bench', 'cover_probe')
    sizes = [tuple(int(v) for v in s.split('x')) for s in opts.sizes.split(',')]
    rows = []
    for size in sizes:
        print('measuring %dx%d...' % size, file=sys.stderr, flush=True)
        rows.append(measure(opts, size))
    print_table(opts, sizes, rows)


if __name__ == '__main__':
    main()
