"""screens_test.py — the title and intro screens in the real window, and their sound.

Cases (one per run, named on the command line):
  timed               no key: the title until 4.0 s after the start, the intro until 9.0 s,
                      then the room; the recording is silent through both screens and
                      carries the music once play begins
  key-on-title        a key press during the title goes straight to the room (no intro)
  key-on-intro        a key press during the intro ends it early
  close-during-title  a close request during the title does not end the title or the
                      intro; it takes effect on the first frame of play (status 0)
Times are seconds since the game's process started; a picture is dated halfway through
its capture, and SLACK allows for the capture and one late frame.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

TITLE_ENDS = 4.0
INTRO_ENDS = 9.0
SLACK = 0.5
EARLY = 0.05   # the game's clock starts after the process does, never before


def watch(game, until, stop_when=None):
    """(time, kind) of pictures taken until `until` s or until stop_when(kind)."""
    seen = []
    while game.now() < until and game.alive():
        try:
            img, t = game.shot()
        except RuntimeError:
            # The window goes away in the middle of a picture when the game ends.
            if game.wait_exit(1.0) is not None:
                break
            raise
        kind = e2e.screen_kind(img)
        if not seen or seen[-1][1] != kind:
            img.save_png(os.path.join(game.workdir, "%s.png" % kind))
        seen.append((t, kind))
        if stop_when and stop_when(kind):
            break
    return seen


class Moment(float):
    """A time in seconds that prints with two decimals."""

    def __repr__(self):
        return "%.2f s" % self


def first(seen, kind):
    return next((Moment(t) for t, k in seen if k == kind), None)


def last(seen, kind):
    return next((Moment(t) for t, k in reversed(seen) if k == kind), None)


def in_order(seen, order):
    """Whether the kinds seen never step back in `order` (black may come first)."""
    rank = {k: i for i, k in enumerate(order)}
    ranks = [rank.get(k, -1) for _, k in seen if k != "black"]
    return all(a <= b for a, b in zip(ranks, ranks[1:])) and -1 not in ranks


def timed(game, checks):
    seen = watch(game, INTRO_ENDS + 3.0, stop_when=lambda k: k == "play")
    print("pictures:", " ".join("%s@%.2f" % (k, t) for i, (t, k) in enumerate(seen)
                                if i == 0 or seen[i - 1][1] != k))
    checks.check(in_order(seen, ["title", "intro", "play"]),
                 "the screens come in the order title, intro, room")
    t_title, t_intro, t_play = first(seen, "title"), first(seen, "intro"), first(seen, "play")
    checks.check(t_title is not None and t_title < 1.5, "the title shows soon after the start (at %r)" % t_title)
    checks.check(t_intro is not None and TITLE_ENDS - EARLY <= t_intro <= TITLE_ENDS + SLACK,
                 "the intro replaces the title at 4.0 s (first seen at %r)" % t_intro)
    checks.check((last(seen, "title") or 0) <= TITLE_ENDS + SLACK,
                 "no title after 4.0 s (last seen at %r)" % last(seen, "title"))
    checks.check(t_play is not None and INTRO_ENDS - EARLY <= t_play <= INTRO_ENDS + SLACK,
                 "the room replaces the intro at 9.0 s (first seen at %r)" % t_play)
    if t_play is None:
        return
    # Let the music play a little, then close and read what was heard.
    while game.now() < t_play + 1.8:
        game.shot()
    game.close_and_expect_0(checks)
    rec = game.recording()
    peak, _ = rec.loudness(0.2, INTRO_ENDS - 0.4)
    checks.check(peak < e2e.SILENT_PEAK,
                 "nothing is heard during the title and intro (peak %.5f)" % peak)
    _, rms = rec.loudness(t_play + 0.3, t_play + 1.5)
    checks.check(rms > e2e.AUDIBLE_RMS, "the music plays once the room shows (RMS %.4f)" % rms)


def key_on_title(game, checks):
    _, _, pressed = game.skip_title()
    seen = watch(game, pressed + 1.5, stop_when=lambda k: k == "play")
    t_play = first(seen, "play")
    checks.check(t_play is not None and t_play - pressed < 0.5,
                 "a key on the title shows the room at once (%s s after the key)"
                 % (None if t_play is None else round(t_play - pressed, 2)))
    checks.check(first(seen, "intro") is None, "the intro is skipped")
    game.close_and_expect_0(checks)


def key_on_intro(game, checks):
    game.wait_for(lambda i: e2e.screen_kind(i) == "intro", TITLE_ENDS + 1.5, "the intro screen")
    pressed = game.now()
    game.key("Return")
    seen = watch(game, pressed + 1.5, stop_when=lambda k: k == "play")
    t_play = first(seen, "play")
    checks.check(t_play is not None and t_play - pressed < 0.5 and t_play < INTRO_ENDS - 1,
                 "a key on the intro shows the room at once (%s s after the key, at %r)"
                 % (None if t_play is None else round(t_play - pressed, 2), t_play))
    checks.check(first(seen, "title") is None, "the title does not come back")
    game.close_and_expect_0(checks)


def close_during_title(game, checks):
    game.wait_for(lambda i: e2e.screen_kind(i) == "title", 3.0, "the title screen")
    game.request_close()
    seen = watch(game, INTRO_ENDS + 2.0)
    status = game.wait_exit(1.0)
    ended = Moment(game.now()) if status is not None else None
    checks.check(first(seen, "intro") is not None,
                 "after a close request on the title the intro still shows")
    checks.check((last(seen, "intro") or 0) > INTRO_ENDS - 1.0,
                 "the intro runs its time (last seen at %r)" % last(seen, "intro"))
    checks.check(status == 0 and ended is not None and INTRO_ENDS - EARLY <= ended <= INTRO_ENDS + 2.5,
                 "the close takes effect when play begins: status %s at %r" % (status, ended))


CASES = {"timed": timed, "key-on-title": key_on_title, "key-on-intro": key_on_intro,
         "close-during-title": close_during_title}


def main():
    args = e2e.parse_args(lambda p: p.add_argument("case", choices=sorted(CASES)))
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "screens-" + args.case)
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        game.wait_window()
        try:
            CASES[args.case](game, checks)
        except RuntimeError as e:
            checks.check(False, str(e))
    checks.finish()


if __name__ == "__main__":
    main()
