"""pause_test.py — switching to another program pauses the game; a click resumes it.

In play, another window takes the keyboard focus (as when the player switches programs):
the window then shows only the "PAUSED" notice and Vodiv, and the music stops being heard.
A click in the game's window brings the room and the music back. The recording of the
wave output is read against the times of the test's own actions.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

# "PAUSED" is drawn at level (40, 260), which the view (top-left at (0, 192) while Vodiv
# stands at the start) puts at window (80, 136), twice its size: size 30 after the title.
NOTICE_AREA = (70, 120, 640, 256)


def is_paused(img):
    box = e2e.text_box(img)
    return (img.count(e2e.near(e2e.BACKGROUND, 8)) == 0 and box is not None
            and 70 <= box[0] <= 120 and 120 <= box[1] <= 200
            and img.count(e2e.WHITISH, NOTICE_AREA) == img.count(e2e.WHITISH))


def vodiv_shown(img):
    box = e2e.vodiv_box(img)
    return box is not None and box[0] <= 4 and 248 <= box[1] <= 262


def hold(game, seconds):
    """Pictures over the next `seconds`."""
    shots, until = [], game.now() + seconds
    while game.now() < until:
        shots.append(game.shot()[0])
    return shots


def main():
    args = e2e.parse_args()
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "pause")
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        try:
            game.start_play(e2e.standing_at_start, 3.0, "Vodiv standing at the start")
            hold(game, 1.0)

            t_away = game.now()
            game.focus_elsewhere()
            paused, t_paused = game.wait_for(is_paused, 2.0, 'the "PAUSED" picture')
            paused.save_png(os.path.join(workdir, "paused.png"))
            print('"PAUSED" shows %.2f s after another window took the focus' % (t_paused - t_away))
            checks.check(vodiv_shown(paused), "Vodiv is drawn on the paused picture")
            later = hold(game, 1.5)
            checks.check(all(is_paused(i) for i in later), "the game stays paused with no new event")

            t_click = game.now()
            game.click(320, 100)
            resumed, t_resumed = game.wait_for(e2e.is_play, 2.0, "the room after a click")
            resumed.save_png(os.path.join(workdir, "resumed.png"))
            print("the room shows again %.2f s after the click" % (t_resumed - t_click))
            later = hold(game, 1.5)
            checks.check(all(e2e.is_play(i) for i in later), "play goes on after the click")
        except RuntimeError as e:
            checks.check(False, str(e))
            t_away = None
        game.close_and_expect_0(checks)

    if t_away is not None:
        # The recording starts when the audio device opens, a little after the process:
        # a moment of the recording is at most that much earlier than the same real time.
        device_late = 0.35
        rec = game.recording()
        _, before = rec.loudness(t_away - 0.9, t_away - 0.2)
        peak, _ = rec.loudness(t_paused + 0.1, t_click - device_late)
        _, after = rec.loudness(t_resumed + 0.1, t_resumed + 1.3)
        checks.check(before > e2e.AUDIBLE_RMS, "the music is heard before the pause (RMS %.4f)" % before)
        checks.check(peak < e2e.SILENT_PEAK, "nothing is heard while paused (peak %.5f)" % peak)
        checks.check(after > e2e.AUDIBLE_RMS, "the music is heard again after the click (RMS %.4f)" % after)
    checks.finish()


if __name__ == "__main__":
    main()
