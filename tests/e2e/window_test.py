"""window_test.py — the game's window as a player first meets it.

The window opens with the game's title and a 640 x 384 client area, shows the title
screen, a key press takes Vodiv into the room with the help text in view, and the window's
close request (as a window manager's close button sends it) ends the game with status 0
within a second.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402


def main():
    args = e2e.parse_args()
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "window")
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        game.wait_window()
        checks.check(game.size() == (e2e.WIDTH, e2e.HEIGHT),
                     "the window's client area is 640 x 384 (got %d x %d)" % game.size())

        title, t, _ = game.skip_title()
        title.save_png(os.path.join(workdir, "title.png"))
        checks.check(t < 4.0, "the title screen shows before 4 s (at %.2f s)" % t)

        game.wait_for(e2e.is_play, 2.0, "the room after a key press")
        play, t = game.wait_for(e2e.standing_at_start, 3.0, "Vodiv standing on the floor")
        play.save_png(os.path.join(workdir, "play.png"))
        # The help text: three lines in the caption's brown from level (12, 260), which the
        # 2x view (top-left corner of the view at (0, 192) while Vodiv stands at the start)
        # puts at window (24, 136).
        brown = e2e.near(e2e.CAPTION, 30)
        inside = play.count(brown, (16, 128, 480, 240))
        outside = play.count(brown) - inside
        checks.check(inside > 60 and outside < 10,
                     "the help text shows in the caption's colour at its place "
                     "(%d pixels there, %d elsewhere)" % (inside, outside))

        game.close_and_expect_0(checks)
    checks.finish()


if __name__ == "__main__":
    main()
