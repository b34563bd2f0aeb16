"""The Windows screen saver under Wine in a program folder whose name the
ANSI code page cannot spell (Arabic and accented letters): it finds its
clock movie, its recording and its font there, and writes its trace to a
file in that folder."""

import os
import shutil

import wine_session
from cover_geometry import DARK_RED, L, CoverLayout
from saver_session import Picture, ProgramCopy, SaverTest, wait_until

FOLDER = "شاشة تافرين – Écran"


class FolderCopy(ProgramCopy):
    """The staged program in a subfolder named FOLDER of a temporary folder."""

    def __init__(self):
        super().__init__()
        self.root = self.folder
        inner = os.path.join(self.root, FOLDER)
        os.mkdir(inner)
        for name in os.listdir(self.root):
            if name != FOLDER:
                shutil.move(os.path.join(self.root, name), inner)
        self.folder = inner
        self.path = os.path.join(inner, self.name)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class NonAsciiFolder(wine_session.WineSession, SaverTest):
    def test_the_saver_runs_from_a_folder_with_arabic_and_accented_letters(self):
        copy = FolderCopy()
        self.addCleanup(copy.remove)
        run = self.start("/s", copy=copy)
        run.wait_cover(60)
        trace = run.trace
        # The recording: found, started, and the verses follow it.
        file_name = trace.wait_for("player FileName")[2]
        self.assertTrue(file_name.endswith(FOLDER + "\\s14.mp3"), file_name)
        trace.wait_for("player Run")
        self.assertEqual([r[2] for r in trace.find("player Run")], ["ok"])
        trace.wait_for("caption Label2", r"\[1\]", timeout=60)
        self.assertEqual(trace.find("movie error"), [])
        # The clock movie drawn (its hour marks in the frame's light green)
        # and the verse text in its colour.
        layout = CoverLayout(self.width, self.height)

        def drawn():
            pic = Picture(self.x.screenshot())
            return pic if pic.count(L, layout.clock) > 100 and pic.count(DARK_RED, layout.label2) > 200 else None

        wait_until(drawn, timeout=60, message="the clock and the verse text drawn")
        self.assertTrue(run.running())


if __name__ == "__main__":
    wine_session.main()
