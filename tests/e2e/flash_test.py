"""flash_test.py — no flash over WCAG's three-flashes threshold anywhere in the game.

quill-flash-check (flashcheck.cpp) draws every frame of the whole-game recording in the
game's own window under an Xvfb of the test's own and measures it with the flash check
(tests/support/FlashCheck.h):
  - the whole game, each room held still (what the game shows changing: the title and the
    story, the fade, the gush, the items, the words, the ending) must have no flash over
    the threshold;
  - a game paused and resumed five times a second must be found flashing (the check sees
    the frames it is given);
  - the whole game as the player sees it, the camera following Vodiv, is measured and its
    verdict printed: a figure, not a pass or a fail (see docs/testing.md, "Flashes").
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def extra(p):
    p.add_argument("--checker", required=True, help="the quill-flash-check binary")
    p.add_argument("--recording", required=True, help="the whole game's recording")


def check(args, x, *words):
    env = dict(os.environ, DISPLAY=x.display, ALSOFT_DRIVERS="null")
    env.pop("XAUTHORITY", None)
    r = subprocess.run([os.path.abspath(args.checker)] + list(words), cwd=REPO, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=240)
    return r.returncode, r.stdout.decode().strip()


def main():
    args = e2e.parse_args(extra)
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    os.makedirs(args.out, exist_ok=True)
    flicker = os.path.join(args.out, "pause-flicker.txt")
    with open(flicker, "w") as f:
        f.write("press Return\nframes 2\nrelease Return\nframes 200\n" +
                "event lostfocus\nframes 12\nevent mousepress\nframes 12\n" * 12)
    with e2e.Xvfb(os.path.join(args.out, "xvfb-flash.log")) as x:
        status, said = check(args, x, args.recording)
        checks.check(status == 0, "the whole game, each room held still: %s" % said)
        status, said = check(args, x, flicker)
        checks.check(status == 1 and "more than three flashes" in said,
                     "a game paused and resumed five times a second flashes: %s" % said.replace("\n", " | "))
        status, said = check(args, x, args.recording, "--as-seen")
        print("[ figure ] the whole game as the player sees it (status %d): %s" % (status, said.replace("\n", " | ")))
    checks.finish()


if __name__ == "__main__":
    main()
