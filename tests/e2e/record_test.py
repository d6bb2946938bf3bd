"""record_test.py — the real window and the simulator play the same game.

The real game runs under Xvfb with `--record` and `--trace` while keys, a focus loss, a
click and a close request arrive from outside at real time; then `quillibrant-sim
--expect` replays the recording and every frame must match the real window's trace,
field by field (the state hash included where the trace has one). And the other way:
the window replays a script (`--replay`) and its trace must match the simulator's.

Cases (one a run):
  level       the title skipped by a key; walking, a jump and the action key finish level 1
              of the test's own open room; then a key held as the focus goes to another
              window, a click, and a close request during play
  screens     the title and the intro left to run out; a walk and a jump; a close request
  killed      a game stopped by SIGTERM, and one killed by SIGKILL: the recording is
              written out to the end, or to its last second
  replay      a simulator script played in the window with --replay (and recorded at the
              same time); the window's own close ends a long replay
  whole-game  examples/whole-game.rec, the whole game on the shipped levels, played in the
              window
  run-link    a game played with keys (and the timer on) turned into a run link, which the
              simulator plays again and finds "Verified", with its own count of frames
  levels      a level file of the test's own named with --levels (from another folder than
              assets/) and --start-level 2: a script finishes that level in the window, its
              recording says where it began and replays in the simulator; the same levels
              as a link (--levels-link) play the very same frames; a --levels file that
              cannot be read is said once, and the game plays on
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def extra(p):
    p.add_argument("--sim", required=True, help="the quillibrant-sim binary")
    p.add_argument("--check", help="the quillibrant-check binary (for the levels case)")
    p.add_argument("case", choices=["level", "screens", "killed", "replay", "whole-game", "levels", "run-link"])


class Run:
    """One game with a recording and a trace in its working directory."""

    def __init__(self, args, x, workdir, name, more=()):
        self.rec = os.path.join(workdir, name + ".rec")
        self.trace = os.path.join(workdir, name + ".trace")
        command = [os.path.abspath(args.game), "--record", self.rec, "--trace", self.trace] + list(more)
        self.game = e2e.Game(args, x, workdir, command=command)

    def trace_lines(self):
        if not os.path.exists(self.trace):
            return []
        with open(self.trace) as f:
            return [line for line in f.read().split("\n") if line.strip()]

    def wait_trace(self, needle, timeout, what):
        """Waits until the trace (written out twice a second) holds `needle`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(needle in line for line in self.trace_lines()):
                return True
            if not self.game.alive():
                raise RuntimeError("the game ended while waiting for %s" % what)
            time.sleep(0.1)
        raise RuntimeError("%s not in the trace within %.1f s" % (what, timeout))


def sim(args, workdir, *words):
    r = subprocess.run([os.path.abspath(args.sim)] + list(words), cwd=workdir,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def expect_same(checks, args, workdir, trace, script, what, options=()):
    status, _, err = sim(args, workdir, "--expect", trace, *options, script)
    checks.check(status == 0, "%s: the simulator plays every frame as traced (%s)"
                 % (what, err.strip().replace("\n", " | ")[:2000]))


def field(lines, name):
    return ['"%s":' % name in line and line.split('"%s":' % name)[1].split(",")[0] for line in lines]


def frames_in(text):
    """The frames a recording's (or a script's) text plays: the sum of its 'frames N' lines."""
    return sum(int(line.split()[1]) for line in text.splitlines() if line.startswith("frames "))


def count_frames(recording):
    with open(recording) as f:
        return frames_in(f.read())


def walk_to_level_2(run, game):
    """Past the title, then through the test's open room with keys: Right held, a jump,
    X held, until level 2 begins."""
    game.skip_title()
    time.sleep(0.6)
    game.key_down("Right")
    time.sleep(0.7)
    game.key("space")
    time.sleep(0.4)
    game.key_down("x")
    run.wait_trace('"level":2', 10.0, "level 2")
    game.key_up("x")
    game.key_up("Right")


def case_level(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-level")
    run = Run(args, x, workdir, "level")
    with run.game as game:
        try:
            walk_to_level_2(run, game)
            time.sleep(0.3)
            game.key_down("Left")
            time.sleep(0.4)
            game.focus_elsewhere()
            time.sleep(0.3)
            game.key_up("Left")
            time.sleep(0.2)
            game.click()
            time.sleep(0.4)
        except RuntimeError as e:
            checks.check(False, str(e))
        run.game.close_and_expect_0(checks, within=1.5)
    lines = run.trace_lines()
    events = set(field(lines, "event"))
    checks.check(len(lines) == len(game.frames()),
                 "one trace line per frame shown (%d lines, %d frames)" % (len(lines), len(game.frames())))
    checks.check({'"keypress"', '"lostfocus"', '"mousepress"', '"closed"'} <= events,
                 "the trace saw key presses, the focus loss, the click and the close (%s)" % sorted(events))
    checks.check(any('"sounds":["gush"]' in l for l in lines), "the action key used the hydrant")
    checks.check(any('"level":2' in l for l in lines), "level 1 was finished")
    expect_same(checks, args, workdir, run.trace, run.rec, "a whole level")

    # Changed by hand: the focus lost on the frame on which Right was taken.
    with open(run.rec) as f:
        text = f.read()
    at = text.find("event keypress Right\n")
    if checks.check(at >= 0, "the recording holds the press of Right"):
        frame = 1 + frames_in(text[:at])
        changed = os.path.join(workdir, "changed.rec")
        with open(changed, "w") as f:
            f.write(text[:at] + "event lostfocus\n" + text[at:])
        status, _, err = sim(args, workdir, "--expect", run.trace, changed)
        checks.check(status == 1 and ("frame %d differs" % frame) in err
                     and '  event: expected "keypress", got "lostfocus"' in err
                     and "  paused: expected false, got true" in err,
                     "--expect names frame %d and the fields the change made differ (%s)"
                     % (frame, err.strip().replace("\n", " | ")))


def case_screens(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-screens")
    run = Run(args, x, workdir, "screens")
    with run.game as game:
        try:
            game.wait_window()
            run.wait_trace('"screen":"play"', 12.0, "play after the title and intro")
            game.key_down("Right")
            time.sleep(0.5)
            game.key("space")
            time.sleep(0.5)
            game.key_up("Right")
            time.sleep(0.2)
        except RuntimeError as e:
            checks.check(False, str(e))
        run.game.close_and_expect_0(checks, within=1.5)
    lines = run.trace_lines()
    screens = field(lines, "screen")
    title, intro = screens.count('"title"'), screens.count('"intro"')
    first_play = screens.index('"play"') if '"play"' in screens else len(screens)
    # The title ends 4 s after start-up and the intro at 9 s: how many frames that is
    # depends on how long start-up took and how busy the machine is.
    checks.check(title > 0 and intro > 0 and screens[:first_play] == ['"title"'] * title + ['"intro"'] * intro
                 and '"keypress"' not in field(lines[:first_play], "event"),
                 "the title and then the intro ran out, no key pressed (%d title frames, %d intro frames)"
                 % (title, intro))
    with open(run.rec) as f:
        header = f.readline().split()
    checks.check(header[:3] == ["recording", "1", "levels-sha256"] and float(header[5]) > 0,
                 "the recording starts with its header and the start-up time (%s)" % " ".join(header))
    expect_same(checks, args, workdir, run.trace, run.rec, "the title and intro run out")


def case_killed(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-killed")
    for sig in (signal.SIGTERM, signal.SIGKILL):
        name = signal.Signals(sig).name
        run = Run(args, x, workdir, name.lower())
        with run.game as game:
            try:
                game.skip_title()
                game.key_down("Right")
                time.sleep(2.5)
                game.proc.send_signal(sig)
                status = game.wait_exit(3.0)
                checks.check(status == -sig, "%s ends the game (status %s)" % (name, status))
            except RuntimeError as e:
                checks.check(False, str(e))
            finally:
                game.key_up("Right")
        shown = len(game.frames())
        recorded = count_frames(run.rec)
        status, _, err = sim(args, workdir, run.rec)
        checks.check(status == 0, "after %s the recording reads and replays (%s)" % (name, err.strip()))
        if sig == signal.SIGTERM:
            checks.check(recorded == shown and len(run.trace_lines()) == shown,
                         "after SIGTERM the recording and the trace hold every frame shown "
                         "(%d shown, %d recorded, %d traced)" % (shown, recorded, len(run.trace_lines())))
            expect_same(checks, args, workdir, run.trace, run.rec, "stopped by SIGTERM")
        else:
            checks.check(shown - 130 <= recorded <= shown,
                         "after SIGKILL the recording holds all but the last second at most "
                         "(%d shown, %d recorded)" % (shown, recorded))


def refused(args, workdir, *words):
    """Runs the game expecting it to refuse its options before it opens a window."""
    r = subprocess.run([os.path.abspath(args.game)] + list(words), cwd=workdir, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=20, env=dict(os.environ, DISPLAY=":0.bogus"))
    return r.returncode, r.stderr.decode()


def case_replay(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-replay")
    # The shipped game's recording on the test's own levels, and a recording cut short.
    whole = os.path.join(REPO, "examples", "whole-game.rec")
    status, err = refused(args, workdir, "--replay", whole)
    with open(whole) as f:
        recorded_sum = f.readline().split()[3]
    checks.check(status == 2 and recorded_sum in err and "assets/level1.txt (SHA-256 " in err
                 and "--force" in err, "a recording made on other levels is refused (%s)" % err.strip())
    cut = os.path.join(workdir, "cut.rec")
    with open(cut, "w") as f:
        f.write("recording 1 levels-sha256 none startup-seconds 0\nframes 5\nfram")
    status, err = refused(args, workdir, "--replay", cut)
    checks.check(status == 2 and err.startswith("quillibrant: %s:3: the recording is cut short" % cut),
                 "a recording cut short is refused, naming its line (%s)" % err.strip())
    script = os.path.join(workdir, "walk.txt")
    with open(script, "w") as f:
        f.write("frames 20\npress Return\nframes 1\nrelease Return\nframes 60\npress Right X\n"
                "frames 150\npress Space\nframes 30\nrelease Space\nframes 200\nrelease Right X\n"
                "event lostfocus\nframes 10\nevent mousepress\nframes 9\n")
    frames = 20 + 1 + 60 + 150 + 30 + 200 + 10 + 9
    run = Run(args, x, workdir, "replay", ["--replay", script])
    with run.game as game:
        try:
            game.wait_window()
            status = game.wait_exit(frames / 120.0 + 8)
            checks.check(status == 0, "the replay ends the game at the script's end (status %s)" % status)
        except RuntimeError as e:
            checks.check(False, str(e))
    lines = run.trace_lines()
    checks.check(len(lines) == frames, "the window showed the script's %d frames (%d)" % (frames, len(lines)))
    expect_same(checks, args, workdir, run.trace, script, "the script replayed in the window",
                ["--screens"])
    expect_same(checks, args, workdir, run.trace, run.rec, "the recording of the replay")

    # A long replay: the window's own close request still quits.
    long_script = os.path.join(workdir, "long.txt")
    with open(long_script, "w") as f:
        f.write("press Return\nframes 1\nrelease Return\nframes 100000\n")
    run = Run(args, x, workdir, "closed", ["--replay", long_script])
    with run.game as game:
        try:
            game.wait_window()
            run.wait_trace('"screen":"play"', 5.0, "play")
            time.sleep(0.5)
        except RuntimeError as e:
            checks.check(False, str(e))
        run.game.close_and_expect_0(checks, within=1.5)
    checks.check('"event":"closed"' in run.trace_lines()[-1], "the replay's last frame took the close")
    expect_same(checks, args, workdir, run.trace, run.rec, "the recording of a replay closed in the window")


def case_whole_game(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-whole-game", own_world=False)
    recording = os.path.join(REPO, "examples", "whole-game.rec")
    frames = count_frames(recording)
    run = Run(args, x, workdir, "whole", ["--replay", recording])
    with run.game as game:
        try:
            game.wait_window()
            time.sleep(frames / 120.0 * 0.6)
            img, _ = game.shot()
            img.save_png(os.path.join(workdir, "middle.png"))
            status = game.wait_exit(frames / 120.0 + 15)
            checks.check(status == 0, "the game ends with the recording (status %s)" % status)
        except RuntimeError as e:
            checks.check(False, str(e))
    lines = run.trace_lines()
    checks.check(len(lines) == frames and '"screen":"ending"' in lines[-1] and
                 '"quitRequested":true' in lines[-1],
                 "the whole game, %d frames, to a key on the ending (%d traced)" % (frames, len(lines)))
    expect_same(checks, args, workdir, run.trace, recording, "the whole game replayed in the window")


def case_run_link(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-run-link")
    run = Run(args, x, workdir, "keys", ["--timer"])
    with run.game as game:
        try:
            walk_to_level_2(run, game)
            time.sleep(0.5)
        except RuntimeError as e:
            checks.check(False, str(e))
        run.game.close_and_expect_0(checks, within=1.5)
    levels = os.path.join(workdir, "assets", "level1.txt")
    made = subprocess.run([os.path.abspath(args.check), "--run-link", run.rec, "--levels", levels],
                          cwd=workdir, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    link = made.stdout.decode().strip()
    checks.check(made.returncode == 0 and link.startswith("1"),
                 "the recording becomes a run link (%d characters; %s)" % (len(link), made.stderr.decode().strip()))
    # The run's time as the simulator counts it: from the first frame of play to the last.
    lines = run.trace_lines()
    screens = field(lines, "screen")
    first_play = screens.index('"play"') if '"play"' in screens else 0
    frames = len(lines) - 1 - first_play
    status, out, err = sim(args, workdir, "--verify-link", link)
    # Into room 2 and closed there: the verdict says so, and times both rooms.
    first = out.split("\n")[0]
    checks.check(status == 0 and first.startswith("Verified: levels 1 to 2, not finished, on ")
                 and first.endswith(", %d frames (%.2f s)" % (frames, frames / 120.0))
                 and "\n  room 2: " in out and out.rstrip().endswith(", not finished"),
                 "the link comes back Verified with the simulator's count, %d frames (%s)"
                 % (frames, (out + err).strip().replace("\n", " | ")))


def case_levels(args, x, checks):
    workdir = e2e.prepare_workdir(args, "record-levels")
    # The shipped levels, in a folder of their own: the working directory's assets/ holds
    # the test's own level file, which --levels must not read.
    mine = os.path.join(workdir, "mine")
    os.makedirs(mine, exist_ok=True)
    levels = os.path.join(mine, "levels.txt")
    with open(os.path.join(REPO, "assets", "level1.txt")) as f:
        shipped = f.read()
    with open(levels, "w") as f:
        f.write(shipped)
    # The title skipped, then the example that finishes level 2 from its start.
    script = os.path.join(workdir, "level2.txt")
    with open(os.path.join(REPO, "examples", "level2.txt")) as f:
        body = f.read()
    with open(script, "w") as f:
        f.write("frames 1\npress Return\nframes 1\nrelease Return\n" + body + "frames 30\n")
    frames = 3 + frames_in(body) + 30

    def play(name, more):
        run = Run(args, x, workdir, name, ["--start-level", "2", "--replay", script] + more)
        with run.game as game:
            try:
                game.wait_window()
                status = game.wait_exit(frames / 120.0 + 10)
                checks.check(status == 0, "%s: the replay ends the game (status %s)" % (name, status))
            except RuntimeError as e:
                checks.check(False, str(e))
        return run

    run = play("file", ["--levels", levels])
    lines = run.trace_lines()
    play_levels = [l for s_, l in zip(field(lines, "screen"), field(lines, "level")) if s_ == '"play"']
    checks.check(play_levels[:1] == ["2"] and "3" in play_levels,
                 "play began on level 2 of the named file and the script finished it (levels %s ... %s)"
                 % (play_levels[:1], play_levels[-1:]))
    with open(run.rec) as f:
        header = f.readline().split()
    checks.check(header[-2:] == ["start-level", "2"], "the recording says where play began (%s)" % " ".join(header))
    expect_same(checks, args, workdir, run.trace, run.rec, "the recording on the named levels", ["--levels", levels])
    expect_same(checks, args, workdir, run.trace, script, "the script on the named levels",
                ["--screens", "--levels", levels, "--start-level", "2"])

    link = subprocess.run([os.path.abspath(args.check), "--link", levels], stdout=subprocess.PIPE,
                          check=True).stdout.decode().strip()
    linked = play("link", ["--levels-link", link])
    checks.check(linked.trace_lines() == run.trace_lines() and linked.trace_lines(),
                 "the link plays the very frames the file plays (%d lines)" % len(linked.trace_lines()))
    with open(linked.rec) as f:
        checks.check(f.readline().split()[3] == header[3], "a file and its link name the same levels")

    # A named file that cannot be read: said once, and the game plays the empty rooms.
    missing = os.path.join(workdir, "no-such-levels.txt")
    game = e2e.Game(args, x, workdir, command=[os.path.abspath(args.game), "--levels", missing])
    with game:
        try:
            game.wait_window()
            game.skip_title()
            time.sleep(0.5)
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks)
    said = [l for l in game.log().splitlines() if "cannot read the level file" in l]
    checks.check(said == ["quillibrant: %s: cannot read the level file (No such file or directory); its rooms are empty"
                          % missing],
                 "the unreadable file is said once (%s)" % said)


def main():
    e2e.run_case(extra, {"level": case_level, "screens": case_screens, "killed": case_killed,
                      "replay": case_replay, "whole-game": case_whole_game, "levels": case_levels,
                      "run-link": case_run_link}, "record")


if __name__ == "__main__":
    main()
