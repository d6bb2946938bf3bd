"""installed.py — plays an installed copy of the game the way the menu starts it, for the
install and package tests.

From a folder of its own (no assets/ there), the command shows the title, a key brings
the room, the music plays, every installed asset loads, and closing ends it with 0.
"""
import os
import re

import e2e


def play(args, checks, command, workdir, asset_names, room_colour):
    """Runs `command` under a fresh Xvfb in `workdir` and records the checks. `room_colour`
    is a colour that fills much of level 1's first picture with the installed sprites."""
    os.makedirs(workdir, exist_ok=True)
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, \
            e2e.Game(args, x, workdir, command=command) as run:
        t_play = None
        try:
            _, _, t_play = run.skip_title()
            img, _ = run.wait_for(lambda i: i.count(room_colour) > 20000, 3.0, "the room after a key")
            img.save_png(os.path.join(workdir, "play.png"))
            while run.now() < t_play + 1.5:
                run.shot()
        except RuntimeError as e:
            checks.check(False, str(e))
        run.close_and_expect_0(checks)
        failed = [f for f in asset_names if re.search(r"Failed.*%s" % re.escape(f), run.log())]
        checks.check(not failed, "every installed asset loads (failed: %s)" % (failed or "none"))
    if t_play is not None and "vezorezove.ogg" in asset_names:
        _, rms = run.recording().loudness(t_play + 0.4, t_play + 1.4)
        checks.check(rms > e2e.AUDIBLE_RMS, "the installed music plays (RMS %.4f)" % rms)
