"""The recitation with the real audio file and no sound card, followed
through the program's trace: the player starts on the first tick of the
synchronizer, the verses change as the position reaches their cues; audio
that cannot be played shows the fallback text while the credit line goes
on moving.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_recitation.py
"""

import math
import os

from cover_geometry import DARK_RED, CoverLayout, read_ticker
from saver_session import Picture, SaverTest, main, wait_until

TITLE = "سورة تافرين"
# The opening formula as the script stores it: two spaces first, and the
# shadda before the vowel mark on the same letter (not Unicode's order).
OPENING = ("  \u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650"
           " \u0627\u0644\u0631\u0651\u064e\u062d\u0652\u0645\u064e\u0646\u0650"
           " \u0627\u0644\u0631\u0651\u064e\u062d\u0650\u064a\u0645\u0650")
NO_AUDIO = "لا يوجد الصوت"
TATWEEL = "ـ"
LINE_BREAK = "\\r\\n"  # as the trace writes it
# The first cue times of the script, in seconds.
CUES = (0.5529864, 1.6152903, 2.6788685, 17.1751837)
VERSE_LABELS = ("Label2", "Label3", "Label4", "Label5", "Label6")


def cue_rows(ticks):
    """For the position reads of the ticks, the cue row each tick leaves
    the cue list on (the verse row shown is one less; -1, the title alone).
    A cue is reached when the position plus a half, truncated, is at least
    the cue. A tick moves on one row, or, when the current cue and the two
    after it are all reached (the start of the audio held back, say),
    straight to the row of the position."""
    row, out = 0, []
    for _, position in ticks:
        whole = math.trunc(position + 0.5)
        if row + 2 < len(CUES) and CUES[row + 2] <= whole:
            row = sum(1 for cue in CUES if cue <= whole)
        elif row < len(CUES) and CUES[row] <= whole:
            row += 1
        out.append(row)
    return out


class Recitation(SaverTest):
    def test_the_verses_follow_the_audio_position(self):
        run = self.start("/s")
        run.wait_cover()
        run.trace.wait_for("caption Label2", r"\[1\]", timeout=60)
        trace = run.trace
        start = trace.wait_for("interval Timer2", "^2000$")[0]

        file_name = trace.find("player FileName")
        self.assertEqual(len(file_name), 1)
        self.assertTrue(file_name[0][2].endswith("s14.mp3"), file_name)

        runs = trace.find("player Run")
        self.assertEqual([r[2] for r in runs], ["ok"], "started once, and it worked")
        self.assertGreaterEqual(runs[0][0] - start, 1990, "the first tick comes after 2 s")
        self.assertEqual([e[2] for e in trace.find("interval Timer2")], ["2000", "300"])

        # Lines written in the same tick can carry the same millisecond, or
        # on a loaded machine any order of close ones: order is what the
        # file's lines give.
        entries = trace.entries()
        reads = [i for i, e in enumerate(entries) if e[1] == "player CurrentPosition"]
        ticks = [(i, float(entries[i][2])) for i in reads]
        run_line = next(i for i, e in enumerate(entries) if e[1] == "player Run")
        self.assertGreater(ticks[0][0], run_line, "position read before the start")
        # The first tick (it starts the player) 2 s after the timer was set,
        # then a tick every 300 ms, each reading the position: late ones are
        # the machine's, a timer that skips time twice over is a fault.
        self.assert_keeps_time([(start, 0), (runs[0][0], 2000)] + [(entries[i][0], 300) for i in reads])
        self.assertTrue(all(b[1] >= a[1] for a, b in zip(ticks, ticks[1:])), "the position goes back")

        # Captions change at the ticks the cue rule names: the title at
        # load, the opening formula at the first cue (the second cue shows
        # it again, unchanged), verse 1 at the third cue with the tatweel
        # that rows from the fourth cue row on carry. A start held back
        # until the position is past the third cue goes straight to verse 1.
        captions = trace.captions("Label2")
        texts = [text for _, text in captions]
        verse1 = next(i for i, text in enumerate(texts) if "[1]" in text)
        rows = cue_rows(ticks)
        formula_tick = next((i for i, row in enumerate(rows) if row == 1), None)
        verse1_tick = next((i for i, row in enumerate(rows) if row >= 3), None)
        self.assertIsNotNone(verse1_tick, ticks)
        if formula_tick is not None:
            self.assertEqual(texts[:verse1], [TITLE, TITLE + LINE_BREAK + OPENING])
        else:
            print("the rows were seated at verse 1 (first positions %s)" % [p for _, p in ticks[:verse1_tick + 1]])
            self.assertEqual(texts[:verse1], [TITLE])
        self.assertTrue(texts[verse1].startswith(TITLE + LINE_BREAK), texts[verse1])
        self.assertTrue(texts[verse1].endswith("[1] " + TATWEEL), texts[verse1])

        caption_lines = [i for i, e in enumerate(entries) if e[1] == "caption Label2"]

        def tick_of(line):
            return max(i for i, (read, _) in enumerate(ticks) if read < line)

        if formula_tick is not None:
            self.assertEqual(tick_of(caption_lines[1]), formula_tick, "formula at the first cue")
        self.assertEqual(tick_of(caption_lines[verse1]), verse1_tick, "verse 1 at the third cue")
        self.assertGreaterEqual(ticks[verse1_tick][1], 2.5)

        # All five layers carry every caption.
        for label in VERSE_LABELS[1:]:
            self.assertEqual([t for _, t in trace.captions(label)], texts[:len(trace.captions(label))], label)
        self.assertTrue(run.running())


class CueSources(SaverTest):
    """A timing file beside the recording moves the verses; a broken one is
    passed over with one line, and the stored cues stay."""

    needs_server = False

    @staticmethod
    def timing_file(seconds):
        return "".join("[%02d:%05.2f]row %d\n" % (t // 60, t % 60, i) for i, t in enumerate(seconds)).encode()

    def test_a_timing_file_beside_the_recording_comes_first(self):
        # Verse 2 at 4 s instead of the stored 17.2 s; the rest far off.
        good = [0.0, 0.5, 1.0, 4.0] + [600.0 + i for i in range(51)]
        cases = {"good": (self.timing_file(good), "lrc"), "one row short": (self.timing_file(good[:-1]), "stored")}
        started = {}
        for name, (lrc, _) in cases.items():
            copy = self.program_copy()
            with open(os.path.join(copy.folder, "s14.lrc"), "wb") as f:
                f.write(lrc)
            started[name] = self.start("/s", x=self.start_server(), copy=copy)
        for name, run in started.items():
            with self.subTest(name):
                source = cases[name][1]
                run.trace.wait_for("cues source", "^%s " % source, timeout=60)
                notes = run.trace.find("cues note")
                self.assertEqual(len(notes), 0 if source == "lrc" else 1, notes)
                if source == "lrc":
                    run.trace.wait_for("caption Label2", r"\[2\]", timeout=30)
                run.proc.terminate()
                run.wait_exit(30)
                self.assertEqual(len([l for l in run.stderr_lines() if "s14.lrc" in l]), len(notes))
                if source != "lrc":
                    continue
                entries = run.trace.entries()
                shown = next(i for i, e in enumerate(entries) if e[1] == "caption Label2" and "[2]" in e[2])
                position = float([e for e in entries[:shown] if e[1] == "player CurrentPosition"][-1][2])
                self.assertGreaterEqual(position, 3.5)
                self.assertLess(position, 17.0, "the stored cue, not the timing file's")


class AudioThatCannotBePlayed(SaverTest):
    needs_server = False

    def test_missing_or_unreadable_audio_shows_the_fallback_and_the_ticker_goes_on(self):
        cases = {
            "missing": {"omit": ("s14.mp3",)},
            "not audio": {"replace": {"s14.mp3": b"This is a text file, not a recording.\n" * 20}},
        }
        # Both at once, each on its own server, to save the waiting.
        started = {}
        for name, files in cases.items():
            x = self.start_server()
            started[name] = (x, self.start("/s", x=x, copy=self.program_copy(**files)))
        for name, (x, run) in started.items():
            with self.subTest(name):
                self.check_fallback(x, run)

    def check_fallback(self, x, run):
        trace = run.trace
        trace.wait_for("caption Label6", "^%s$" % NO_AUDIO, timeout=60)
        self.assertNotEqual([r[2] for r in trace.find("player Run")], ["ok"], "the start did not fail")
        self.assertEqual([e[2] for e in trace.find("interval Timer2")][-1], "0", "the synchronizer goes on")
        for label in VERSE_LABELS:
            self.assertEqual(trace.captions(label)[-1][1], NO_AUDIO, label)

        layout = CoverLayout(x.width, x.height)
        wait_until(lambda: Picture(x.screenshot()).count(DARK_RED, layout.label2) > 100, timeout=60,
                   message="the fallback text on the screen")
        # The credit line keeps moving after its first tick: four ticks on,
        # however long a busy machine holds them back.
        trace.wait_for("interval Timer1", "^100$", timeout=30)
        before = read_ticker(Picture(x.screenshot()), x.width // 2)
        wait_until(lambda: read_ticker(Picture(x.screenshot()), x.width // 2).left <= before.left - 8, timeout=30,
                   interval=0.1, message="the credit line to move on (it stands still)")
        # The synchronizer stopped for good at the failure: after the line
        # that stops its timer, no player call and no caption but the one
        # fallback text. Lines are compared by their order in the trace; a
        # slow run may write the fallback a millisecond after the stop.
        entries = trace.entries()
        failed = next(i for i, e in enumerate(entries) if e[1] == "interval Timer2" and e[2] == "0")
        later = [e[1:] for e in entries[failed + 1:] if e[1].startswith("player") or e[1] == "caption Label2"]
        self.assertEqual(later, [("caption Label2", NO_AUDIO)])
        self.assertTrue(run.running())


class HugeRecording(SaverTest):
    def test_a_huge_recording_keeps_the_program_answering(self):
        # A real MP3 start, then gigabytes of zeros (sparse: no disk used).
        # Counting its length without a sound device must not hold up the
        # ticks of the synchronizer, nor Esc.
        for gigabytes in (1, 4):
            with self.subTest(gigabytes=gigabytes):
                copy = self.program_copy()
                recording = os.path.join(copy.folder, "s14.mp3")
                with open(recording, "rb") as f:
                    start = f.read(64 * 1024)
                os.unlink(recording)  # the staged file may be a link
                with open(recording, "wb") as f:
                    f.write(start)
                    f.truncate(gigabytes << 30)
                run = self.start("/s", copy=copy)
                run.wait_cover()
                run.wait_running(lambda: run.trace.find("player Run"), 30, "player Run")
                run.wait_running(lambda: len(run.trace.find("player CurrentPosition")) >= 10, 30,
                                 "ten position reads")
                # The ticks go on at their 300 ms while the length is
                # counted: held back by a busy machine at times, never
                # standing still for the count.
                reads = [e[0] for e in run.trace.find("player CurrentPosition")][:10]
                self.assert_keeps_time([(ms, 300) for ms in reads])
                self.x.key("Escape")
                self.assertEqual(run.wait_exit(30), 0, "\n".join(run.stderr_lines()[-60:]))


if __name__ == "__main__":
    main()
