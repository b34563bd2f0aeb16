"""Real input through XTest on the full-screen cover: what ends the screen
saver and what does not.

usage: TAVRIN_IT_STAGE=build/stage /usr/bin/python3 test_input.py
"""

from saver_session import SaverTest, main, pointer_visible

# Points of a 1024 x 768 screen: over the background below the clock, over
# the clock, over the main verse layer.
BACKGROUND = (200, 600)
CLOCK = (246, 246)
VERSE = (700, 400)


class ExitOnInput(SaverTest):
    def start_cover(self):
        run = self.start("/s")
        run.wait_cover()
        # The first movement over the background only stores where the
        # pointer is.
        self.x.mouse_move(*BACKGROUND)
        self.assert_stays_running(run, 0.3)
        self.assertFalse(pointer_visible(self.x), "the pointer shows over the cover")
        return run

    def assert_ended(self, run):
        self.assertEqual(run.wait_exit(30), 0)
        self.assertEqual(run.windows(), [], "a window left behind")
        self.assertEqual(run.stderr_lines(), [])
        self.assertTrue(pointer_visible(self.x), "the pointer stays hidden")

    def test_a_one_pixel_movement_a_click_enter_esc_and_space_end_it(self):
        actions = {
            "one pixel right": lambda: self.x.mouse_move(BACKGROUND[0] + 1, BACKGROUND[1]),
            "one pixel down": lambda: self.x.mouse_move(BACKGROUND[0], BACKGROUND[1] + 1),
            "left click": lambda: self.x.click(1),
            "right click": lambda: self.x.click(3),
            "Enter": lambda: self.x.key("Return"),
            "Esc": lambda: self.x.key("Escape"),
            "Space": lambda: self.x.key("space"),
        }
        for name, act in actions.items():
            with self.subTest(name):
                run = self.start_cover()
                act()
                self.assert_ended(run)

    def test_a_pointer_at_rest_and_other_keys_end_nothing(self):
        run = self.start_cover()
        self.assert_stays_running(run, 2.0)
        self.x.key("a")
        self.x.key("F1")
        self.x.key("shift+Left")
        self.assert_stays_running(run, 0.5)
        # Still listening: a real movement ends it.
        self.x.mouse_move(BACKGROUND[0] - 1, BACKGROUND[1])
        self.assert_ended(run)

    def test_the_clock_and_the_verse_block_do_not_end_it_by_clicks(self):
        run = self.start("/s")
        run.wait_cover()
        # The clock player watches no input at all: clicks and movements
        # over it end nothing.
        self.x.mouse_move(*CLOCK)
        self.x.click(1)
        self.x.mouse_move(CLOCK[0] + 5, CLOCK[1] + 5)
        self.x.mouse_move(CLOCK[0] + 10, CLOCK[1])
        self.assert_stays_running(run, 0.5)
        # The verse label takes no clicks, and its first movement only
        # stores where the pointer is, in its own coordinates...
        self.x.mouse_move(*VERSE)
        self.x.click(1)
        self.assert_stays_running(run, 0.5)
        # ...so the next real movement over it ends the screen saver.
        self.x.mouse_move(VERSE[0], VERSE[1] + 1)
        self.assert_ended(run)


if __name__ == "__main__":
    main()
