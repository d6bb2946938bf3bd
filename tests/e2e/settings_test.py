"""settings_test.py — the player's settings in the real window.

Cases (one a run):
  overlay   F1 opens the settings over the game, which then takes no step (its trace stands
            still); Jump is given J with the keyboard alone, the settings close with Esc and
            are saved to controls.conf; J then jumps, and the rules saw Space: the
            recording replays in the simulator to the very same trace
  speed     --speed 50: the window shows 60 frames a second, and the same script replayed
            at 100 % and at 50 % makes the same trace, byte for byte; a game played at 60 %
            has "speed 60" in its recording's header, replays in the simulator to its
            trace, and the speed is kept in the settings
  broken    a settings file that cannot be read: one line naming it and its line, the
            default keys play, and the file is left as it was
  captions  large captions below the picture: the window is 640 x 502 and the band below
            the picture holds the help's words in white on black
  volumes   the music at 30 % is 0.3 times as loud; with the music at 0 the hydrant's gush
            is still heard, and with the effects at 0 too nothing is
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402


def extra(p):
    p.add_argument("--sim", required=True, help="the quillibrant-sim binary")
    p.add_argument("case", choices=["overlay", "speed", "broken", "captions", "volumes"])


def settings_file(workdir):
    return os.path.join(workdir, "config", "quillibrant", "controls.conf")


def write_settings(workdir, text):
    path = settings_file(workdir)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [line for line in f.read().split("\n") if line.strip()]


def wait_lines(path, count, timeout, what):
    """Waits until the trace at `path` (written out twice a second) has `count` lines."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if len(lines_of(path)) >= count:
            return
        time.sleep(0.1)
    raise RuntimeError("%s: the trace has %d lines, not %d, after %.1f s"
                       % (what, len(lines_of(path)), count, timeout))


def sim(args, workdir, *words):
    r = subprocess.run([os.path.abspath(args.sim)] + list(words), cwd=workdir,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def expect_same(checks, args, workdir, trace, recording, what):
    status, _, err = sim(args, workdir, "--expect", trace, recording)
    checks.check(status == 0, "%s: the simulator plays every frame as traced (%s)"
                 % (what, err.strip().replace("\n", " | ")[:1500]))


def rate(frames, start, end):
    """Frames shown a second between two times (since the start)."""
    shown = [t for t in frames if start <= t <= end]
    return (len(shown) - 1) / (shown[-1] - shown[0]) if len(shown) > 1 else 0.0


def hold(game, key, seconds, after, down=True):
    """Holds `key` for `seconds` (already held when not `down`), then waits `after`."""
    if down:
        game.key_down(key)
    time.sleep(seconds)
    game.key_up(key)
    time.sleep(after)


def game_with(args, x, workdir, *options):
    return e2e.Game(args, x, workdir, command=[os.path.abspath(args.game)] + list(options))


def case_overlay(args, x, checks):
    workdir = e2e.prepare_workdir(args, "settings-overlay")
    trace, rec = os.path.join(workdir, "game.trace"), os.path.join(workdir, "game.rec")
    with game_with(args, x, workdir, "--trace", trace, "--record", rec) as game:
        try:
            game.start_play()
            time.sleep(0.5)
            game.key("F1")
            time.sleep(0.8)
            standing = len(lines_of(trace))
            time.sleep(1.2)
            checks.check(len(lines_of(trace)) == standing,
                         "the game takes no step while the settings are open (%d, then %d trace lines)"
                         % (standing, len(lines_of(trace))))
            for k in ("Down", "Down", "Down", "Return", "j", "Escape"):
                game.key(k)
                time.sleep(0.15)
            time.sleep(0.6)
            saved = lines_of(settings_file(workdir))
            checks.check("jump = J Up W Z PadSouth" in saved,
                         "Jump's first key is J, kept in controls.conf (%s)" % saved)
            wait_lines(trace, standing + 60, 5.0, "after the settings closed")
            hold(game, "j", 0.3, after=0.6)
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks, within=1.5)
    lines = lines_of(trace)
    checks.check(any('"jumping":true' in l for l in lines), "J jumps")
    with open(rec) as f:
        recorded = f.read().splitlines()
    checks.check("event keypress Space" in recorded and not any(" J" in l for l in recorded),
                 "the rules saw Space, never J (the recording's key events: %s)"
                 % sorted(set(l for l in recorded if l.startswith("event key"))))
    checks.check(len(game.frames()) > len(lines) + 100,
                 "the window went on showing frames while the game stood (%d shown, %d run)"
                 % (len(game.frames()), len(lines)))
    expect_same(checks, args, workdir, trace, rec, "a game with the settings opened and a key remapped")


def case_speed(args, x, checks):
    workdir = e2e.prepare_workdir(args, "settings-speed")
    script = os.path.join(workdir, "walk.txt")
    with open(script, "w") as f:
        f.write("press Return\nframes 2\nrelease Return\nframes 60\npress Right\nframes 150\n"
                "press Space\nframes 20\nrelease Space Right\nframes 130\n")
    traces = {}
    for speed in ("100", "50"):
        trace = os.path.join(workdir, "replay-%s.trace" % speed)
        with game_with(args, x, workdir, "--replay", script, "--trace", trace, "--speed", speed) as game:
            game.wait_window()
            status = game.wait_exit(30.0)
            checks.check(status == 0, "the replay at %s %% runs out and the game ends (%s)" % (speed, status))
        frames = game.frames()
        measured = rate(frames, frames[0] + 0.5, frames[-1]) if frames else 0
        want = 120 * int(speed) / 100
        checks.check(abs(measured - want) < want * 0.08,
                     "at %s %% the window shows %.0f frames a second (measured %.1f)" % (speed, want, measured))
        with open(trace, "rb") as f:
            traces[speed] = f.read()
    checks.check(traces["100"] == traces["50"] and len(traces["100"]) > 0,
                 "the trace at 50 %% is the trace at 100 %%, byte for byte (%d and %d bytes)"
                 % (len(traces["100"]), len(traces["50"])))

    trace, rec = os.path.join(workdir, "game.trace"), os.path.join(workdir, "game.rec")
    with game_with(args, x, workdir, "--speed", "60", "--trace", trace, "--record", rec) as game:
        try:
            game.start_play()
            game.key_down("Right")
            time.sleep(0.8)
            game.key("space")
            hold(game, "Right", 0.4, after=0.3, down=False)
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks, within=1.5)
    with open(rec) as f:
        header = f.readline().split()
    checks.check(header[-2:] == ["speed", "60"], "the recording's header says speed 60 (%s)" % " ".join(header))
    expect_same(checks, args, workdir, trace, rec, "a game at 60 %")
    checks.check("speed = 60" in lines_of(settings_file(workdir)), "--speed 60 is kept in the settings")


def case_broken(args, x, checks):
    workdir = e2e.prepare_workdir(args, "settings-broken")
    text = "jump = Space\nspeed = fast\n"
    path = write_settings(workdir, text)
    trace = os.path.join(workdir, "game.trace")
    with game_with(args, x, workdir, "--trace", trace) as game:
        try:
            game.start_play()
            hold(game, "Right", 0.6, after=0.6)
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks, within=1.5)
    said = [l for l in game.log().splitlines() if l.startswith("quillibrant:")]
    checks.check(said == ["quillibrant: %s:2: the speed is 50, 60, 70, 80, 90 or 100, not 'fast'; the default "
                          "settings are used (the file is left as it is)" % path],
                 "one line names the file and its line (%s)" % said)
    xs = [json.loads(l)["player"]["x"] for l in lines_of(trace)]
    checks.check(len(xs) > 1 and max(xs) > xs[0] + 20, "the default keys play: Right walks (x %s to %s)"
                 % (xs[:1], max(xs) if xs else None))
    with open(path) as f:
        checks.check(f.read() == text, "the file is left as it was")


def case_captions(args, x, checks):
    workdir = e2e.prepare_workdir(args, "settings-captions")
    write_settings(workdir, "large-captions = below\n")
    with game_with(args, x, workdir) as game:
        try:
            # The title's words are in the band too, so the title is not looked for.
            game.wait_window()
            time.sleep(1.0)
            game.key("Return")
            game.wait_for(e2e.is_play, 2.0, "the room after a key")
            time.sleep(0.4)
            checks.check(game.size() == (640, 502), "the window is 640 x 502 (%s)" % (game.size(),))
            img, _ = game.shot()
            band = [img.pixel(px, py) for py in range(400, 500, 2) for px in range(0, 640, 2)]
            white = sum(1 for p in band if min(p) > 200)
            black = sum(1 for p in band if max(p) < 30)
            checks.check(white > 200 and black > len(band) * 0.6,
                         "the band below the picture holds white words on black (%d white, %d black of %d)"
                         % (white, black, len(band)))
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks, within=1.5)


def heard(recording):
    """The recording's RMS from the first sound heard to its end, and whether any was."""
    step, t, start = 0.02, 0.0, None
    while t + step <= recording.seconds():
        if recording.loudness(t, t + step)[0] > e2e.SILENT_PEAK:
            start = t
            break
        t += step
    if start is None:
        return 0.0, False
    return recording.loudness(start, recording.seconds())[1], True


def case_volumes(args, x, checks):
    workdir = e2e.prepare_workdir(args, "settings-volumes")

    def play(settings, use_the_hydrant):
        write_settings(workdir, settings)
        trace = os.path.join(workdir, "game.trace")
        with game_with(args, x, workdir, "--trace", trace) as game:
            try:
                game.start_play()
                if use_the_hydrant:
                    # The test's own room: Right and a jump onto the terrace, X at the hydrant.
                    game.key_down("Right")
                    time.sleep(0.7)
                    game.key("space")
                    time.sleep(0.4)
                    game.key_down("x")
                    wait_lines(trace, 1, 1.0, "the trace")
                    deadline = time.monotonic() + 8
                    while time.monotonic() < deadline and not any('"gush"' in l for l in lines_of(trace)):
                        time.sleep(0.1)
                    time.sleep(0.5)
                    game.key_up("x")
                    game.key_up("Right")
                else:
                    time.sleep(2.0)
            except RuntimeError as e:
                checks.check(False, str(e))
            game.close_and_expect_0(checks, within=1.5)
        return heard(game.recording()), any('"gush"' in l for l in lines_of(trace))

    (full, _), _ = play("", False)
    (third, _), _ = play("music-volume = 30\n", False)
    checks.check(full > e2e.AUDIBLE_RMS and 0.25 < third / full < 0.36,
                 "the music at 30 %% is 0.3 times as loud (RMS %.4f, then %.4f: %.2f)"
                 % (full, third, third / full if full else 0))
    (_, effects), gushed = play("music-volume = 0\n", True)
    checks.check(gushed and effects, "the music off, the hydrant's gush is heard (gushed: %s)" % gushed)
    (_, anything), gushed = play("music-volume = 0\neffects-volume = 0\n", True)
    checks.check(gushed and not anything, "the effects off too, nothing is heard (gushed: %s)" % gushed)


def main():
    e2e.run_case(extra, {"overlay": case_overlay, "speed": case_speed, "broken": case_broken,
                      "captions": case_captions, "volumes": case_volumes}, "settings")


if __name__ == "__main__":
    main()
