"""measure_frames.py — how soon the real game shows its first frame, and its frame rate.

Runs the game with the repository's assets under Xvfb, with the frame tap logging the time
of every frame shown (glXSwapBuffers), and prints:
  - the time from the process's start to its first shown frame (and to its window);
  - the frame rate in play over 10 s, with the shortest and longest frame.
These are figures to read, not limits: the run fails only if the game shows no frames.
Run it alone with
  ctest --test-dir build -R e2e_frame_figures -V
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

SPAN = 10.0


def main():
    args = e2e.parse_args()
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "frame-figures", fill_in=False, own_world=False)
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        game.wait_window()
        t_window = game.now()
        game.key("Return")
        t_play = game.now() + 0.5
        while game.now() < t_play + SPAN + 0.2 and game.alive():
            game.shot()
            time.sleep(0.25)
        game.close_and_expect_0(checks)
    frames = game.frames()
    if not checks.check(len(frames) > 0, "the game shows frames"):
        checks.finish()
    span = [t for t in frames if t_play <= t <= t_play + SPAN]
    gaps = [b - a for a, b in zip(span, span[1:])]
    print("figure: start to window mapped        %.3f s (upper bound: polled every 20 ms)" % t_window)
    print("figure: start to first shown frame    %.3f s" % frames[0])
    if len(span) > 1:
        rate = (len(span) - 1) / (span[-1] - span[0])
        print("figure: frames shown in %.0f s of play  %d -> %.2f frames per second"
              % (SPAN, len(span), rate))
        print("figure: frame time min / mean / max    %.2f / %.2f / %.2f ms"
              % (1000 * min(gaps), 1000 * sum(gaps) / len(gaps), 1000 * max(gaps)))
        late = sum(1 for g in gaps if g > 1.5 / 120)
        print("figure: frames later than 1.5 x 1/120 s  %d of %d" % (late, len(gaps)))
    checks.finish()


if __name__ == "__main__":
    main()
