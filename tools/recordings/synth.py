"""Speech pieces: espeak-ng's Arabic voice, trimmed to the speech and stretched to a length.

Each piece is 16-bit mono at RATE Hz whose first and last samples are
speech: espeak's own leading and trailing silence is cut off by a sample
threshold, so that where a piece is placed in a recording is exactly where
its speech begins. Pieces are kept in a cache folder by everything that
makes them, so that variants sharing a timing structure synthesise once.
"""
import array
import hashlib
import os
import subprocess
import sys
import wave

# sox runs with -R throughout: a fixed seed for its noise and no dither, so
# that the same variant makes the same file every time.
RATE = 22050
# About -40 dBFS: espeak's silence is digital zero or close to it, its
# quietest consonants are well above this.
THRESHOLD = 330
CACHE_VERSION = 2


def read_wav(path):
    with wave.open(path, 'rb') as w:
        if w.getframerate() != RATE or w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(f'{path}: expected {RATE} Hz 16-bit mono')
        samples = array.array('h')
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder != 'little':
        samples.byteswap()
    return samples


def write_wav(path, samples):
    data = array.array('h', samples)
    if sys.byteorder != 'little':
        data.byteswap()
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def trim(samples):
    """The samples from the first to the last one above THRESHOLD."""
    n = len(samples)
    first = 0
    while first < n and abs(samples[first]) <= THRESHOLD:
        first += 1
    last = n - 1
    while last > first and abs(samples[last]) <= THRESHOLD:
        last -= 1
    if first >= n:
        raise ValueError('a synthesised piece is silent')
    return samples[first:last + 1]


def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Synthesizer:
    """Makes and caches pieces; safe to call from several threads (files are written then renamed)."""

    def __init__(self, cache_dir):
        self.cache_dir = cache_dir
        os.makedirs(cache_dir, exist_ok=True)

    def _path(self, *key):
        # The version changes whenever the way pieces are made does, so a kept cache is never stale.
        digest = hashlib.sha1(repr((CACHE_VERSION,) + key).encode('utf-8')).hexdigest()[:20]
        return os.path.join(self.cache_dir, digest + '.wav')

    def _spoken(self, text, speed, pitch):
        """espeak's rendering of the text, trimmed."""
        path = self._path('espeak', text, speed, pitch)
        if not os.path.exists(path):
            raw = path + '.espeak.wav'
            _run(['espeak-ng', '-v', 'ar', '-s', str(speed), '-p', str(pitch), '-w', raw, text])
            samples = trim(read_wav(raw))
            os.remove(raw)
            write_wav(path + '.tmp', samples)
            os.replace(path + '.tmp', path)
        return path

    def piece(self, text, speed, pitch, target_seconds, gain_db=0.0):
        """The text spoken in about target_seconds of speech, gain_db louder: a trimmed sample array."""
        target_seconds = round(target_seconds, 3)
        gain_db = round(gain_db, 1)
        path = self._path('piece', text, speed, pitch, target_seconds, gain_db)
        if not os.path.exists(path):
            spoken = self._spoken(text, speed, pitch)
            with wave.open(spoken, 'rb') as w:
                seconds = w.getnframes() / RATE
            factor = seconds / target_seconds
            stretched = path + '.tempo.wav'
            # -s: the segment and search sizes sox recommends for speech.
            _run(['sox', '-R', spoken, stretched, 'tempo', '-s', f'{factor:.6f}', 'gain', f'{gain_db:.1f}'])
            samples = trim(read_wav(stretched))
            os.remove(stretched)
            write_wav(path + '.tmp', samples)
            os.replace(path + '.tmp', path)
        return read_wav(path)

    def note(self, frequency, seconds, timbre):
        """A musical note (for the recording that holds no speech), trimmed like speech."""
        path = self._path('note', frequency, seconds, timbre)
        if not os.path.exists(path):
            tmp = path + '.note.wav'
            _run(['sox', '-R', '-n', '-r', str(RATE), '-c', '1', '-b', '16', tmp, 'synth', f'{seconds:.3f}',
                  timbre, f'{frequency:.2f}', 'synth', f'{seconds:.3f}', 'sine', 'amod', f'{frequency * 2:.2f}',
                  'fade', 'q', '0.01', f'{seconds:.3f}', f'{seconds * 0.3:.3f}', 'vol', '0.5'])
            samples = trim(read_wav(tmp))
            os.remove(tmp)
            write_wav(path + '.tmp', samples)
            os.replace(path + '.tmp', path)
        return read_wav(path)
