"""desktop_test.py — the game on the player's desktop: where the window opens, how the
picture fits any window, fullscreen, mute, the window's own keys, and the command line.

  centred-1280x800     on a 1280 x 800 screen the 640 x 384 window opens wholly on the
                       screen, centred (within 1 px); Esc in play ends the game, status 0
  scale-2-1920x1080    --scale 2 opens a 1280 x 768 window, centred on a 1920 x 1080 screen
  fullscreen           F11 in play covers the 1920 x 1080 screen with the 2x picture
                       centred between black bars; F11 again gives back the 640 x 384
                       window, the game still drawing and its music still playing; on a
                       1920 x 1200 screen --fullscreen starts with the 3x picture and
                       Alt+Enter leaves it
  maximised            a window resized to the whole 1280 x 800 screen shows the picture
                       at 2x between bars above and below (its shape kept); the game sees
                       the resize (the pause) and a click resumes it
  mute                 M silences the recorded sound, M again brings it back
  keys-on-title        F11, M and Alt+Enter during the title do not end it (nor the intro)
  command-line         --help and --version with no display; an unknown option or a bad
                       --scale gives one line on standard error and status 2; with no
                       display the game says so in one line and exits 1 (no abort)
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

NOT_BLACK = ((8, 8, 8), (255, 255, 255))


def place(game):
    x, y, w, h = game.helper("place", game.window).stdout.split()
    return int(x), int(y), int(w), int(h)


def check_centred(checks, game, screen, size):
    x, y, w, h = settled_place(game)
    want_x, want_y = (screen[0] - size[0]) / 2, (screen[1] - size[1]) / 2
    checks.check((w, h) == size, "the window is %d x %d (got %d x %d)" % (size + (w, h)))
    checks.check(x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1],
                 "the window lies wholly on the %d x %d screen (at %d, %d)" % (screen + (x, y)))
    checks.check(abs(x - want_x) <= 1 and abs(y - want_y) <= 1,
                 "the window is centred (at %d, %d; centred is %g, %g)" % (x, y, want_x, want_y))


def settled_place(game, timeout=3.0):
    """The window's place once it stays put: SFML 2.5 first maps it where it centres it
    (wrongly), and the game moves it as soon as the window is made."""
    deadline = time.monotonic() + timeout
    last = place(game)
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = place(game)
        if now == last:
            return now
        last = now
    return last


def silences(rec, step=0.02):
    """The recording as (start, end, heard) runs of 20 ms windows, from its start. The
    recording's clock starts when the sound device opens and the mixer runs ahead of the
    game by its buffers, so the tests read the runs rather than fixed times."""
    runs = []
    t = 0.0
    while t + step <= rec.seconds():
        heard = rec.loudness(t, t + step)[0] > e2e.SILENT_PEAK
        if runs and runs[-1][2] == heard:
            runs[-1][1] = t + step
        else:
            runs.append([t, t + step, heard])
        t += step
    return [tuple(r) for r in runs]


def picture_box(img):
    """Where the picture is: the bounding box of everything not black."""
    return img.box(NOT_BLACK)


def fresh_shot(game, timeout=8.0):
    """A picture of the game's window, which F11 may just have made anew."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            game.wait_window(2)
            return game.shot()
        except RuntimeError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def wait_picture(game, box, what, timeout=8.0):
    """Waits (re-finding the window, which fullscreen makes anew) until the picture fills `box`."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            game.wait_window(2)
            img, _ = game.shot()
            last = picture_box(img)
            if last == box and e2e.is_play(img):
                return img
        except RuntimeError:
            pass
        time.sleep(0.05)
    raise RuntimeError("%s not seen: the picture was at %s, not %s" % (what, last, box))


def start_play(game):
    game.wait_window()
    settled_place(game)
    game.wait_for(lambda i: e2e.screen_kind(i) == "title", 3.5, "the title screen")
    game.key("Return")
    game.wait_for(e2e.is_play, 2.0, "the room after a key")
    return game.now()


def end_with_esc(checks, game):
    game.key("Escape")
    # On the title or intro a close request takes effect when play begins (at 9 s).
    status = game.wait_exit(10.0)
    checks.check(status == 0, "Esc ends the game with status 0 (got %s)" % status)


def run_case(args, name, screen, command_args, body):
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "desktop-" + name)
    command = [os.path.abspath(args.game)] + command_args
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log"), screen=screen) as x, \
            e2e.Game(args, x, workdir, command=command) as game:
        try:
            body(checks, game, workdir)
        except RuntimeError as e:
            checks.check(False, str(e))
            print(game.log())
    return checks


def centred(checks, game, workdir):
    game.wait_window()
    check_centred(checks, game, (1280, 800), (640, 384))
    start_play(game)
    end_with_esc(checks, game)


def scale_2(checks, game, workdir):
    game.wait_window()
    check_centred(checks, game, (1920, 1080), (1280, 768))
    start_play(game)
    try:
        game.wait_for(lambda i: picture_box(i) == (0, 0, 1280, 768), 3.0, "the room filling the window")
        checks.check(True, "the 2x picture fills the 1280 x 768 window")
    except RuntimeError as e:
        checks.check(False, str(e))
    end_with_esc(checks, game)


def fullscreen(checks, game, workdir):
    t_play = start_play(game)
    game.key("F11")
    img = wait_picture(game, (320, 156, 1600, 924), "the 2x picture centred on the whole screen")
    img.save_png(os.path.join(workdir, "fullscreen.png"))
    checks.check(place(game) == (0, 0, 1920, 1080), "after F11 the window covers the screen (%s)"
                 % (place(game),))
    checks.check(True, "after F11 the 2x picture is centred between black bars (320, 156)-(1600, 924)")
    game.key("F11")
    game.wait_window()
    before = wait_picture(game, (0, 0, 640, 384), "the picture back in a 640 x 384 window")
    checks.check(place(game)[2:] == (640, 384), "a second F11 gives back the 640 x 384 window")
    game.key_down("Right")
    time.sleep(0.5)
    after, _ = game.shot()
    game.key_up("Right")
    checks.check(after.differs(before, 50),
                 "the game still draws after the switches (Vodiv walks on: %s then %s)"
                 % (e2e.vodiv_box(before), e2e.vodiv_box(after)))
    time.sleep(1.0)
    end_with_esc(checks, game)
    # The music starts with play and goes on through both switches to the end.
    runs = silences(game.recording())
    while runs and not runs[0][2]:
        runs.pop(0)  # before the music starts
    gaps = [r for r in runs if not r[2] and r[1] - r[0] > 0.1]
    heard = runs[-1][1] - runs[0][0] if runs else 0
    checks.check(not gaps and heard > game.now() - t_play - 1.5,
                 "the music plays on through fullscreen and back (%.2f s heard; silent: %s)"
                 % (heard, ", ".join("%.2f-%.2f s" % r[:2] for r in gaps) or "never"))


def fullscreen_3x(checks, game, workdir):
    game.wait_window()
    checks.check(place(game) == (0, 0, 1920, 1200), "--fullscreen covers the 1920 x 1200 screen (%s)"
                 % (place(game),))
    game.wait_for(lambda i: i.count(e2e.WHITISH) > 200, 3.5, "the title's text")
    game.key("Return")
    img = wait_picture(game, (0, 24, 1920, 1176), "the 3x picture between bars above and below")
    img.save_png(os.path.join(workdir, "fullscreen-3x.png"))
    checks.check(True, "the 3x picture fills (0, 24)-(1920, 1176)")
    game.xdotool("key", "alt+Return")
    wait_picture(game, (0, 0, 640, 384), "the 640 x 384 window after Alt+Enter")
    check_centred(checks, game, (1920, 1200), (640, 384))
    end_with_esc(checks, game)


def maximised(checks, game, workdir):
    start_play(game)
    game.xdotool("windowmove", game.window, 0, 0)
    game.xdotool("windowsize", game.window, 1280, 800)
    # Paused by the resize, the game draws only the pause notice and Vodiv; the room
    # itself shows again after the click.
    img, _ = game.wait_for(lambda i: i.width == 1280 and not e2e.is_play(i) and i.count(e2e.WHITISH) > 2000,
                           3.0, "the pause notice in the larger window")
    checks.check(True, "the game sees the resize: it pauses")
    img.save_png(os.path.join(workdir, "paused.png"))
    game.click(640, 400)
    img, _ = game.wait_for(e2e.is_play, 3.0, "the room after a click")
    box = picture_box(img)
    img.save_png(os.path.join(workdir, "maximised.png"))
    checks.check(box == (0, 16, 1280, 784),
                 "the picture keeps its shape: 1280 x 768 between bars 16 px high (%s)" % (box,))
    end_with_esc(checks, game)


def mute(checks, game, workdir):
    start_play(game)
    time.sleep(0.8)
    t_mute = game.now()
    game.key("m")
    time.sleep(1.5)
    t_unmute = game.now()
    game.key("m")
    time.sleep(1.5)
    end_with_esc(checks, game)
    # Heard (the music), then silent for as long as M held, then heard again.
    runs = [r for r in silences(game.recording()) if r[1] - r[0] > 0.1]
    while runs and not runs[0][2]:
        runs.pop(0)  # before the music starts
    shape = [r[2] for r in runs]
    muted = t_unmute - t_mute
    checks.check(shape == [True, False, True] and runs[0][1] - runs[0][0] > 0.5
                 and abs(runs[1][1] - runs[1][0] - muted) < 0.3 and runs[2][1] - runs[2][0] > 1.0,
                 "the music, then %.2f s of silence after M, then the music again after M "
                 "(recorded: %s)" % (muted, ", ".join("%s %.2f-%.2f s" % ("heard" if r[2] else "silent",
                                                                            r[0], r[1]) for r in runs)))


def keys_on_title(checks, game, workdir):
    # A key that reached the game on the title would end it and go straight to play (and
    # one on the intro would end the intro): so until the intro's 9 s are up, every
    # picture must still be the title or the intro.
    game.wait_window()
    game.wait_for(lambda i: e2e.screen_kind(i) == "title", 3.0, "the title screen")
    t_first = game.now()
    for keys in (["F11", "F11"], ["m", "m"], ["alt+Return", "alt+Return"]):
        for k in keys:
            game.xdotool("key", k)
            time.sleep(0.1)
        img, t = fresh_shot(game)
        while img.width != 640 or e2e.screen_kind(img) == "black":
            img, t = fresh_shot(game)
        kind = e2e.screen_kind(img)
        if t < 8.5:
            checks.check(kind in ("title", "intro"), "%s leaves the title or intro showing (%s at %.2f s)"
                         % (" then ".join(keys), kind, t))
    checks.check(t_first < 3.5 and checks.count == 3,
                 "the keys began during the title (at %.2f s) and all three pairs were seen before "
                 "the intro's end" % t_first)
    end_with_esc(checks, game)


def command_line(args):
    checks = e2e.Checks()
    game = os.path.abspath(args.game)
    no_display = dict(os.environ)
    no_display.pop("DISPLAY", None)

    def run(words, env):
        return subprocess.run([game] + words, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=20)

    r = run(["--help"], no_display)
    out = r.stdout.decode()
    checks.check(r.returncode == 0 and out.startswith("usage: quillibrant")
                 and all(o in out for o in ("--scale N", "--fullscreen", "--help", "--version")),
                 "--help prints the usage with every option, status 0, no display needed")
    r = run(["--version"], no_display)
    checks.check(r.returncode == 0 and r.stdout.decode().strip() == "quillibrant %s" % args.version,
                 "--version prints 'quillibrant %s' (got %r)" % (args.version, r.stdout.decode().strip()))
    for words, line in ((["--bogus"], "quillibrant: unknown option '--bogus'"),
                        (["--scale", "9"], "quillibrant: --scale takes a whole number from 1 to 8, not '9'"),
                        (["--scale", "0"], "quillibrant: --scale takes a whole number from 1 to 8, not '0'"),
                        (["--scale", "2x"], "quillibrant: --scale takes a whole number from 1 to 8, not '2x'"),
                        (["--scale"], "quillibrant: --scale needs a value (a whole number from 1 to 8)")):
        r = run(words, no_display)
        err = r.stderr.decode().splitlines()
        checks.check(r.returncode == 2 and err == [line + " (see --help)"] and not r.stdout,
                     "%s: one line on standard error, status 2 (%d: %s)"
                     % (" ".join(words), r.returncode, err))
    for display, line in ((":987", "quillibrant: cannot open the display ':987'; is an X server running?"),
                          (None, "quillibrant: cannot open a display: DISPLAY is not set; "
                                 "is an X server running?")):
        env = dict(no_display)
        if display:
            env["DISPLAY"] = display
        r = run([], env)
        checks.check(r.returncode == 1 and r.stderr.decode().splitlines() == [line],
                     "with DISPLAY %s the game exits 1 with one line (%d: %r)"
                     % (display or "unset", r.returncode, r.stderr.decode()))
    return checks


CASES = {
    "centred-1280x800": ((1280, 800), [], centred),
    "scale-2-1920x1080": ((1920, 1080), ["--scale", "2"], scale_2),
    "fullscreen": ((1920, 1080), [], fullscreen),
    "fullscreen-3x": ((1920, 1200), ["--fullscreen"], fullscreen_3x),
    "maximised": ((1280, 800), [], maximised),
    "mute": ((1024, 768), [], mute),
    "keys-on-title": ((1024, 768), [], keys_on_title),
}


def main():
    def extra(p):
        p.add_argument("case", choices=sorted(CASES) + ["command-line"])
        p.add_argument("--version", dest="version", default="", help="the version the game must print")
    args = e2e.parse_args(extra)
    if args.case == "command-line":
        command_line(args).finish()
    e2e.require_real_window_tools()
    screen, command_args, body = CASES[args.case]
    run_case(args, args.case, screen, command_args, body).finish()


if __name__ == "__main__":
    main()
