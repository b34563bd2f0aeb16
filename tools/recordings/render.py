"""A plan made into sound, and the sound into an MP3 file.

The speech is written as raw 16-bit mono samples at synth.RATE, piece by
piece, counting samples, so every unit's onset is known to the sample. Room,
noise and encoding come after, in one sox and lame pipeline; none of them
moves the speech in time (sox's resampler is linear-phase and delay
compensated; lame writes its encoder delay into the file's header, which
gapless decoders remove).
"""
import array
import concurrent.futures
import math
import os
import subprocess
import sys

from plan import Pause, Speech
from synth import RATE


class Rendered:
    def __init__(self):
        self.onsets = {}       # unit index -> seconds
        self.ends = {}         # unit index -> seconds where its speech ends
        self.speech_seconds = 0.0
        self.seconds = 0.0
        self.speech_rms = 0.0


def _pieces(synth, fields, plan, workers):
    """Every piece of the plan, synthesised (at most `workers` at a time)."""
    wanted = {}
    for step in plan:
        if isinstance(step, Speech):
            wanted[(step.text, step.seconds, step.gain_db)] = None
        elif isinstance(step, tuple):
            wanted[step] = None

    def make(key):
        if key[0] == 'note':
            return synth.note(key[1], key[2], key[3])
        return synth.piece(key[0], fields['espeak_speed'], fields['pitch'], key[1], key[2])

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for key, samples in zip(wanted, pool.map(make, wanted)):
            wanted[key] = samples
    return wanted


def render_raw(synth, fields, plan, path, workers=2):
    """Writes the plan as raw samples to path; returns where every unit's speech begins and ends."""
    pieces = _pieces(synth, fields, plan, workers)
    out = Rendered()
    at = 0
    energy = 0.0
    silence = bytes(2 * RATE)
    with open(path, 'wb') as f:
        for step in plan:
            if isinstance(step, Pause):
                count = round(step.seconds * RATE)
                for start in range(0, count, RATE):
                    f.write(silence[:2 * min(RATE, count - start)])
                at += count
                continue
            samples = pieces[(step.text, step.seconds, step.gain_db) if isinstance(step, Speech) else step]
            if isinstance(step, Speech):
                out.onsets.setdefault(step.unit, at / RATE)
            data = array.array('h', samples)
            if sys.byteorder != 'little':
                data.byteswap()
            f.write(data.tobytes())
            at += len(samples)
            energy += sum(s * s for s in samples)
            out.speech_seconds += len(samples) / RATE
            if isinstance(step, Speech):
                out.ends[step.unit] = at / RATE
    out.seconds = at / RATE
    if out.speech_seconds > 0:
        out.speech_rms = math.sqrt(energy / (out.speech_seconds * RATE)) / 32768.0
    return out


def _sox_raw(rate, channels):
    return ['-t', 'raw', '-r', str(rate), '-e', 'signed', '-b', '16', '-c', str(channels)]


def encode(fields, raw_path, rendered, mp3_path, work_dir):
    """raw speech -> (noise, reverb, length, rate, channels) -> lame -> mp3 (then cut when asked)."""
    effects = []
    seconds = rendered.seconds
    if fields['length']:
        effects += ['pad', '0', f'{max(0.0, fields["length"] - seconds):.6f}', 'trim', '0',
                    f'{fields["length"]:.6f}']
        seconds = fields['length']
    inputs = [*_sox_raw(RATE, 1), raw_path]
    if fields['noise_db'] is not None:
        noise = os.path.join(work_dir, 'noise.wav')
        # sox's pink noise at full amplitude has an RMS of about 0.15; scale it
        # to the speech's own RMS minus the wanted margin.
        gain = 20 * math.log10(max(rendered.speech_rms, 1e-4) / 0.15) - fields['noise_db']
        subprocess.run(['sox', '-R', '-n', '-r', str(RATE), '-c', '1', '-b', '16', noise, 'synth',
                        f'{seconds:.6f}', 'pinknoise', 'gain', f'{gain:.2f}'], check=True)
        inputs = ['-m', *inputs, noise]
    if fields['reverb']:
        effects += ['gain', '-4', 'reverb', '60', '50', '90', '100', '15']
    effects += ['rate', str(fields['rate']), 'channels', str(fields['channels'])]
    sox = subprocess.Popen(['sox', '-R', '-V1', *inputs, *_sox_raw(fields['rate'], fields['channels']), '-', *effects],
                           stdout=subprocess.PIPE)
    mode = 'm' if fields['channels'] == 1 else 'j'
    lame = ['lame', '--quiet', '-r', '-s', f'{fields["rate"] / 1000:g}', '--signed', '--little-endian',
            '--bitwidth', '16', '-m', mode, '-q', '7', *fields['lame'], '-', mp3_path]
    # lame built with libsndfile warns that it may seek in raw input; it reads a pipe straight through.
    done = subprocess.run(lame, stdin=sox.stdout, stderr=subprocess.PIPE)
    sox.stdout.close()
    if done.returncode != 0:
        raise RuntimeError('lame failed: ' + done.stderr.decode(errors='replace'))
    if sox.wait() != 0:
        raise RuntimeError('sox failed')
    if fields['truncate']:
        with open(mp3_path, 'r+b') as f:
            f.truncate(os.path.getsize(mp3_path) // 2)
