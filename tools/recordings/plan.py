"""The timing structure of one recording: which piece of speech, how long, and the pauses between.

Every random choice is drawn from a generator seeded by the variant's seed
and the unit it concerns, so a unit is recited the same way in every variant
that shares the seed, whether or not its neighbours are there.
"""
import math
import random
from dataclasses import dataclass

from script_text import VERSE_COUNT


@dataclass
class Speech:
    unit: int          # index into the plan's units
    text: str
    seconds: float     # the speech length aimed at
    gain_db: float     # reciters get louder and softer from phrase to phrase


@dataclass
class Pause:
    seconds: float
    between_units: bool


def _rng(fields, *key):
    return random.Random(':'.join(str(k) for k in (fields['seed'],) + key))


def _pause(rng, median, low, high):
    return min(high, max(low, median * math.exp(rng.gauss(0.0, 0.5))))


def _tempo_factor(fields, unit):
    """How much slower than the recording's own tempo this unit is recited."""
    rng = _rng(fields, 'tempo', unit.kind, unit.number)
    spread = fields['spread']
    factor = math.exp(max(-2 * spread, min(2 * spread, rng.gauss(0.0, spread))))
    phase = _rng(fields, 'drift').uniform(0, 2 * math.pi)
    position = unit.number / VERSE_COUNT
    return factor * math.exp(fields['drift'] * math.sin(2 * math.pi * 1.5 * position + phase))


def _phrases(fields, unit):
    """The unit's words cut into phrases (one phrase when the variant does not pause inside verses)."""
    words = unit.words
    shape = fields['phrases']
    if unit.kind != 'verse' or not shape or len(words) <= shape[1]:
        return [' '.join(words)]
    rng = _rng(fields, 'phrases', unit.number)
    phrases, at = [], 0
    while at < len(words):
        take = rng.randint(shape[0], shape[1])
        if len(words) - (at + take) < shape[0]:
            take = len(words) - at
        phrases.append(' '.join(words[at:at + take]))
        at += take
    return phrases


def included(fields, units):
    """The units this variant recites, in the order it recites them."""
    kept = [u for u in units if u.kind == 'verse' or fields[u.kind]]
    if fields['shuffled']:
        verses = [u for u in kept if u.kind == 'verse']
        _rng(fields, 'shuffle').shuffle(verses)
        it = iter(verses)
        kept = [next(it) if u.kind == 'verse' else u for u in kept]
    return kept


def make_plan(fields, units):
    """[Pause | Speech] from the first silence to the last, for the given (already included) units."""
    plan = [Pause(fields['lead_seconds'], False)]
    for index, unit in enumerate(units):
        if index > 0:
            rng = _rng(fields, 'gap', unit.kind, unit.number)
            joined = unit.kind == 'verse' and units[index - 1].kind == 'verse' and rng.random() < fields['joined']
            plan.append(Pause(0.0 if joined else _pause(rng, *fields['gap']), True))
        phrases = _phrases(fields, unit)
        letters = [max(1, sum(1 for c in p if '\u0621' <= c <= '\u064a')) for p in phrases]
        total = fields['seconds_per_letter'] * unit.letters * _tempo_factor(fields, unit)
        rng = _rng(fields, 'phrase', unit.kind, unit.number)
        for k, phrase in enumerate(phrases):
            if k > 0:
                plan.append(Pause(_pause(rng, *fields['phrase_gap']), False))
            share = total * letters[k] / sum(letters)
            gain = max(-6.0, min(3.0, rng.gauss(-1.5, 2.0)))
            plan.append(Speech(index, phrase, share * math.exp(rng.gauss(0.0, 0.08)), gain))
    plan.append(Pause(fields['tail_seconds'], False))
    _lengthen_some_pauses(fields, plan)
    if fields['no_pauses']:
        for step in plan[1:-1]:
            if isinstance(step, Pause):
                step.seconds = 0.0
    return plan


def _lengthen_some_pauses(fields, plan):
    inner = [s for s in plan[1:-1] if isinstance(s, Pause) and s.seconds > 0]
    if not fields['long_pauses'] or not inner:
        return
    rng = _rng(fields, 'long')
    for step in rng.sample(inner, min(fields['long_pauses'], len(inner))):
        step.seconds = rng.uniform(10.0, 30.0)


def music_plan(fields):
    """Notes in phrases with rests between: sound with a rhythm of pauses and no speech."""
    rng = _rng(fields, 'music')
    scale = [220.0 * 2 ** (s / 12) for s in (0, 2, 3, 5, 7, 8, 10, 12, 14, 15)]
    plan, seconds = [Pause(fields['lead_seconds'], False)], fields['lead_seconds']
    while seconds < fields['length']:
        for _ in range(rng.randint(3, 12)):
            note = (rng.choice(scale), rng.choice((0.25, 0.4, 0.6, 0.9, 1.3)), rng.choice(('pluck', 'triangle')))
            plan.append(('note',) + note)
            seconds += note[1]
        rest = _pause(rng, 1.0, 0.3, 3.0)
        plan.append(Pause(rest, True))
        seconds += rest
    return plan
