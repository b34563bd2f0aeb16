#!/usr/bin/python3
"""Figures for the cover window of the real program, on Xvfb screens of
the given sizes: time from start to the first complete frame, time from a
caption change to the new text on the screen, and the steady CPU share of
the program and its X server next to XScreenSaver's phosphor and next to a
bare GStreamer player of the same audio, with no sound device and with
PulseAudio's null sink; resident memory, and optionally its course over a
whole recitation. Prints markdown tables; judges nothing.

Run through cover_bench.sh, which builds what this needs.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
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


def rss_kb(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


class SoundServer:
    """A private PulseAudio with only a null sink, or, for `kind` 'none', no
    sound server at all (PULSE_SERVER names a socket that does not exist)."""

    def __init__(self, kind, tmp):
        self.kind, self.tmp, self.proc, self.dir = kind, tmp, None, None

    def __enter__(self):
        if self.kind == 'none':
            return self
        self.dir = tempfile.mkdtemp(dir=self.tmp)
        sock = os.path.join(self.dir, 'sock')
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        self.proc = subprocess.Popen(
            ['pulseaudio', '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
             '--load=module-null-sink sink_name=null',
             '--load=module-native-protocol-unix socket=%s auth-anonymous=1' % sock],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(sock):
                break
            time.sleep(0.05)
        else:
            raise RuntimeError('pulseaudio did not start')
        return self

    def __exit__(self, *exc):
        if self.proc:
            stop(self.proc)
            shutil.rmtree(self.dir, ignore_errors=True)

    def env(self):
        if self.kind == 'none':
            return {'PULSE_SERVER': 'unix:/nonexistent/tavrin-bench'}
        return {'PULSE_SERVER': 'unix:' + os.path.join(self.dir, 'sock')}

    def pids(self):
        return [self.proc.pid] if self.proc else []


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def probe(args, size, stage, timeout, drawn=False, extra_env=None):
    with Xvfb(*size) as x:
        if drawn:
            # The root painted once: the server's screen memory is then in
            # use, as it is under any desktop a screen saver starts over.
            subprocess.run(['xsetroot', '-solid', '#3b5f7a'], env=x.env(), check=True)
        out = subprocess.run(args, env=x.env(extra_env), cwd=stage, capture_output=True, text=True,
                             timeout=timeout)
    return out.stdout.splitlines()


def first_frames(opts, size):
    """Exec to first complete frame on a screen drawn before, and on a fresh
    X server whose screen memory was never written (each first write to it
    then costs the server a page fault), alternating."""
    times = {True: [], False: []}
    created, polls = [], []
    trace = os.path.join(opts.tmp, 'trace.txt')
    for _ in range(opts.runs):
        for drawn in (True, False):
            args = [opts.probe, 'first-frame', trace, '15000', '--', opts.program, '/s']
            for line in probe(args, size, opts.stage, 60, drawn):
                parts = line.split()
                if parts[:1] == ['first-frame'] and parts[1] != 'none':
                    times[drawn].append(float(parts[1]))
                    if drawn:
                        polls.append(float(parts[5]))
                elif parts[:1] == ['window-created'] and drawn:
                    created.append(float(parts[1]))
    return times[True], times[False], created, polls


def stage_with_recording(opts, recording):
    """A copy of the stage (links) whose s14.mp3 is `recording`, and an empty
    cache folder for it."""
    stage = os.path.join(opts.tmp, 'stage-own')
    os.makedirs(stage, exist_ok=True)
    for name in os.listdir(opts.stage):
        if name != 's14.mp3' and not os.path.exists(os.path.join(stage, name)):
            os.symlink(os.path.join(opts.stage, name), os.path.join(stage, name))
    shutil.copyfile(recording, os.path.join(stage, 's14.mp3'))
    return stage, os.path.join(opts.tmp, 'cache')


def cue_start(opts, size):
    """Exec to first complete frame (screen drawn before) with the stored
    recording, with another recording whose analysis is cached, and with that
    recording and an empty cache (the analysis starts with the program), in
    turn."""
    stage, cache = stage_with_recording(opts, opts.cue_start)
    program = os.path.join(stage, os.path.basename(opts.program))
    env = dict(os.environ, XDG_CACHE_HOME=cache)
    subprocess.run([program, '--cues', os.path.join(stage, 's14.mp3')], env=env, cwd=stage,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    primed = os.listdir(os.path.join(cache, 'tavrin-screensaver'))
    empty = os.path.join(opts.tmp, 'cache-empty')
    trace = os.path.join(opts.tmp, 'trace.txt')
    cases = [('stored recording', opts.stage, opts.program, None),
             ('own recording, analysis cached', stage, program, {'XDG_CACHE_HOME': cache}),
             ('own recording, nothing cached (analysis runs meanwhile)', stage, program, {'XDG_CACHE_HOME': empty})]
    times = {name: [] for name, _, _, _ in cases}
    for _ in range(opts.runs):
        for name, where, prog, extra in cases:
            shutil.rmtree(empty, ignore_errors=True)
            args = [opts.probe, 'first-frame', trace, '15000', '--', prog, '/s']
            for line in probe(args, size, where, 60, True, extra):
                parts = line.split()
                if parts[:1] == ['first-frame'] and parts[1] != 'none':
                    times[name].append(float(parts[1]))
    print('Cache primed with %s. Exec to first complete frame at %dx%d, ms:' % (', '.join(primed), *size))
    print()
    print('| start | ms |')
    print('|---|---|')
    for name, _, _, _ in cases:
        print('| %s | %s |' % (name, median_range(times[name])))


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


def steady_cpu(args, size, cwd, opts, sound=None):
    """CPU % of one core of the program, of its X server and of the sound
    server (0 without one) after a warm-up, and the program's RSS in kB at
    the end."""
    with Xvfb(*size) as x:
        env = x.env(sound.env() if sound else None)
        proc = subprocess.Popen(args, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(opts.warmup)
            if proc.poll() is not None:
                raise RuntimeError('%s ended early' % args[0])
            extra = sound.pids() if sound else []
            shares = cpu_percent([proc.pid, x.proc.pid] + extra, opts.seconds)
            return shares[0], shares[1], (shares[2] if extra else 0.0), rss_kb(proc.pid)
        finally:
            stop(proc)


def bare_player(opts, kind):
    """GStreamer's own player on the same file: into a clock-synchronised
    fakesink without a sound device, into the default output otherwise."""
    uri = 'file://' + os.path.join(opts.stage, 's14.mp3')
    args = ['gst-launch-1.0', '-q', 'playbin', 'uri=' + uri]
    if kind == 'none':
        args.append('audio-sink=fakesink sync=true')
    return args


def median_range(values, digits=1):
    if not values:
        return 'none'
    fmt = '%.' + str(digits) + 'f'
    med = fmt % statistics.median(values)
    return '%s (%s-%s, n=%d)' % (med, fmt % min(values), fmt % max(values), len(values))


def measure(opts, size):
    row = {}
    ff, ff_fresh, created, ff_poll = first_frames(opts, size)
    row['first'] = median_range(ff)
    row['first_fresh'] = median_range(ff_fresh)
    row['created'] = median_range(created)
    row['first_poll'] = median_range(ff_poll, 2)
    cr, cr_poll = caption_repaints(opts, size)
    row['caption'] = median_range(cr)
    row['caption_poll'] = median_range(cr_poll, 2)
    text = os.path.join(opts.root, 'README.md')
    phos = []
    for kind in opts.outputs:
        saver, saver_x, saver_snd, bare, bare_snd, rss = [], [], [], [], [], []
        for _ in range(opts.cpu_runs):
            with SoundServer(kind, opts.tmp) as sound:
                p, px, ps, r = steady_cpu([opts.program, '/s'], size, opts.stage, opts, sound)
            with SoundServer(kind, opts.tmp) as sound:
                q, _, qs, _ = steady_cpu(bare_player(opts, kind), size, opts.tmp, opts, sound)
            q2, qx2, _, _ = steady_cpu([PHOSPHOR, '-root', '-program', 'cat ' + text], size, opts.tmp, opts)
            saver.append(p)
            saver_x.append(px)
            saver_snd.append(ps)
            bare.append(q)
            bare_snd.append(qs)
            rss.append(r / 1024.0)
            phos.append(q2 + qx2)
        row[kind] = {
            'saver': median_range(saver, 2), 'x': median_range(saver_x, 2),
            'total': median_range([a + b for a, b in zip(saver, saver_x)], 2),
            'sound': median_range(saver_snd, 2), 'bare': median_range(bare, 2),
            'bare_sound': median_range(bare_snd, 2), 'rss': median_range(rss, 1),
            'total_median': statistics.median([a + b for a, b in zip(saver, saver_x)]),
        }
    row['phosphor'] = median_range(phos, 2)
    row['phosphor_median'] = statistics.median(phos)
    return row


def print_table(opts, sizes, rows):
    names = ['%dx%d' % s for s in sizes]
    print('| figure | ' + ' | '.join(names) + ' |')
    print('|---|' + '---|' * len(names))

    def line(label, key, index=None):
        cells = [r[key] if index is None else r[key][index] for r in rows]
        print('| %s | %s |' % (label, ' | '.join(cells)))

    line('exec to first complete frame on screen (a screen drawn before), ms', 'first')
    line('  of which exec to cover window created (first trace line), ms', 'created')
    line('  screen read every, ms', 'first_poll')
    line('exec to first complete frame on a fresh X server (screen memory never written), ms', 'first_fresh')
    line('caption change (trace line) to new text on screen, ms', 'caption')
    line('  screen read every, ms', 'caption_poll')
    cpu = 'CPU %% of one core (%g s after %g s)' % (opts.seconds, opts.warmup)
    base = next((r['phosphor_median'] for s_, r in zip(sizes, rows) if s_ == (1920, 1080)), None)
    for kind in opts.outputs:
        where = 'no sound device' if kind == 'none' else 'PulseAudio null sink'
        line('%s, %s: screen saver' % (cpu, where), kind, 'saver')
        line('%s, %s: its X server' % (cpu, where), kind, 'x')
        line('%s, %s: **screen saver + X server**' % (cpu, where), kind, 'total')
        if kind != 'none':
            line('%s, %s: the sound server meanwhile' % (cpu, where), kind, 'sound')
        line('%s, %s: bare player (`gst-launch-1.0 playbin`%s)' %
             (cpu, where, ', fakesink sync=true' if kind == 'none' else ''), kind, 'bare')
        if kind != 'none':
            line('%s, %s: the sound server meanwhile' % (cpu, where), kind, 'bare_sound')
        line('resident memory at the end, MB, %s' % where, kind, 'rss')
    line('%s: **phosphor -root + X server**' % cpu, 'phosphor')
    for kind in opts.outputs:
        where = 'no sound device' if kind == 'none' else 'null sink'
        cells = []
        for r in rows:
            same = r[kind]['total_median'] / r['phosphor_median'] if r['phosphor_median'] else float('nan')
            hd = r[kind]['total_median'] / base if base else float('nan')
            cells.append('%.2f (%.2f of phosphor at 1920x1080)' % (same, hd))
        print('| screen saver + X / phosphor + X, %s (medians) | %s |' % (where, ' | '.join(cells)))


def rss_course(opts):
    """The program's RSS every `--rss-every` s over a whole recitation at
    1920x1080, with the null sink (the audio decoded and played)."""
    kind = 'null' if 'null' in opts.outputs else opts.outputs[0]
    samples = []
    with SoundServer(kind, opts.tmp) as sound, Xvfb(1920, 1080) as x:
        proc = subprocess.Popen([opts.program, '/s'], env=x.env(sound.env()), cwd=opts.stage,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            t0 = time.monotonic()
            while time.monotonic() - t0 < opts.rss_seconds and proc.poll() is None:
                time.sleep(opts.rss_every)
                samples.append((time.monotonic() - t0, rss_kb(proc.pid) / 1024.0))
        finally:
            stop(proc)
    print()
    print('Resident memory over %g s at 1920x1080 (%s), MB, every %g s:' %
          (opts.rss_seconds, 'PulseAudio null sink' if kind == 'null' else 'no sound device', opts.rss_every))
    print()
    values = [v for _, v in samples]
    print('min %.1f, max %.1f, first %.1f, last %.1f' % (min(values), max(values), values[0], values[-1]))
    print()
    print(' '.join('%.1f' % v for v in values))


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
    ap.add_argument('--outputs', default='none,null', help='none (no sound device), null (PulseAudio null sink)')
    ap.add_argument('--rss-full', action='store_true', help='also follow RSS over a whole recitation (about 13 min)')
    ap.add_argument('--rss-only', action='store_true', help='only the RSS over a whole recitation')
    ap.add_argument('--rss-seconds', type=float, default=760.0)
    ap.add_argument('--rss-every', type=float, default=10.0)
    ap.add_argument('--cue-start', metavar='REC', help='only first frames with the stored recording and REC')
    opts = ap.parse_args()
    opts.outputs = opts.outputs.split(',')
    opts.stage = os.path.join(opts.build, 'stage')
    opts.program = os.path.join(opts.stage, 'Tavrin Screen Saver.scr')
    opts.probe = os.path.join(opts.build, 'bench', 'cover_probe')
    sizes = [tuple(int(v) for v in s.split('x')) for s in opts.sizes.split(',')]
    if opts.rss_only:
        rss_course(opts)
        return
    if opts.cue_start:
        for size in sizes:
            cue_start(opts, size)
        return
    rows = []
    for size in sizes:
        print('measuring %dx%d...' % size, file=sys.stderr, flush=True)
        rows.append(measure(opts, size))
    print_table(opts, sizes, rows)
    if opts.rss_full:
        print('following RSS over a whole recitation...', file=sys.stderr, flush=True)
        rss_course(opts)


if __name__ == '__main__':
    main()
