"""assets_test.py — the real game with a missing or broken asset.

Each case runs the game in a working directory of its own whose assets/ is a copy of the
repository's with one thing taken away or spoilt:
  no-sprites, no-font, no-gush, no-click, no-spring, no-ding, no-music, no-level
                      that one file is missing
  no-assets           there is no assets/ folder at all
  level-is-folder     assets/level1.txt is a folder: it opens, and its first read fails
  level-cut-short     level1.txt ends in the middle of the first room
  level-with-letter   level1.txt has a letter among the first room's tile codes
In every case the window opens, frames keep coming through the title and in play, the
game takes a key and a close request like any other run and ends with status 0; what is
still there still works (the title text with a font, the room with a sprite sheet, the
music when its file is there) and a missing music file leaves the recording silent.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

MISSING = {"no-sprites": "sprites.png", "no-font": "minecraftia.ttf", "no-gush": "gush.wav",
           "no-click": "click.wav", "no-spring": "spring.wav", "no-ding": "ding.wav",
           "no-music": "vezorezove.ogg", "no-level": "level1.txt"}
CASES = sorted(MISSING) + ["no-assets", "level-is-folder", "level-cut-short", "level-with-letter"]


def level_text(args):
    path = os.path.join(args.assets, "level1.txt")
    if os.path.exists(path):
        with open(path) as f:
            return f.read()
    tmp = os.path.join(args.out, "stand-in-level.txt")
    e2e.make_level(tmp)
    with open(tmp) as f:
        return f.read()


def spoilt_level(args, case):
    text = level_text(args)
    numbers = list(re.finditer(r"\S+", text))
    if case == "level-cut-short":
        # The nine header values and four rows of tiles, then nothing.
        return text[:numbers[9 + 4 * 20].start()].encode()
    # A letter in row 5 of the first room, the rest of the file as it was.
    m = numbers[9 + 5 * 20 + 7]
    return (text[:m.start()] + "x" + text[m.end():]).encode()


def workdir_for(args, case):
    name = "assets-" + case
    if case in MISSING:
        return e2e.prepare_workdir(args, name, fill_in=False, own_world=False, remove=[MISSING[case]])
    if case == "no-assets":
        workdir = e2e.prepare_workdir(args, name, fill_in=False, own_world=False)
        shutil.rmtree(os.path.join(workdir, "assets"))
        return workdir
    if case == "level-is-folder":
        workdir = e2e.prepare_workdir(args, name, fill_in=False, own_world=False, remove=["level1.txt"])
        os.makedirs(os.path.join(workdir, "assets", "level1.txt"))
        return workdir
    return e2e.prepare_workdir(args, name, fill_in=False, own_world=False,
                               replace={"level1.txt": spoilt_level(args, case)})


def visible(img):
    """Pixels a player would see at all (anything brighter than near-black)."""
    return sum(img.count(((lo[0], lo[1], lo[2]), (255, 255, 255)))
               for lo in ((41, 0, 0), (0, 41, 0), (0, 0, 41))) > 0


def frames_between(game, t0, t1):
    return sum(1 for t in game.frames() if t0 <= t <= t1)


def main():
    args = e2e.parse_args(lambda p: p.add_argument("case", choices=CASES))
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = workdir_for(args, args.case)
    assets = os.path.join(workdir, "assets")
    has = {f: os.path.isfile(os.path.join(assets, f)) for f in e2e.ASSET_FILES}
    print("assets present:", " ".join(f for f in e2e.ASSET_FILES if has[f]) or "none")
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        t_play = None
        try:
            game.wait_window()
            checks.check(game.size() == (e2e.WIDTH, e2e.HEIGHT), "the window opens at 640 x 384")
            t = game.now()
            while game.now() < t + 1.0:
                title, _ = game.shot()
            checks.check(frames_between(game, t, t + 1.0) >= 30,
                         "frames keep coming on the title (%d in a second)" % frames_between(game, t, t + 1.0))
            if has["minecraftia.ttf"]:
                checks.check(e2e.screen_kind(title) == "title", "the title text shows")
            game.key("Return")
            t_play = game.now()
            while game.now() < t_play + 1.5:
                play, _ = game.shot()
            play.save_png(os.path.join(workdir, "play.png"))
            n = frames_between(game, t_play + 0.5, t_play + 1.5)
            checks.check(game.alive() and n >= 30, "the game runs on in play (%d frames in a second)" % n)
            if has["sprites.png"] and has["level1.txt"]:
                checks.check(visible(play), "the room shows")
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks)
        crash = re.search(r"Segmentation|Aborted|terminate called|runtime error|AddressSanitizer", game.log())
        checks.check(crash is None, "nothing crashed (%s)" % (crash.group(0) if crash else "clean log"))

    if t_play is not None and os.path.exists(game.wav_path):
        rec = game.recording()
        if has["vezorezove.ogg"]:
            _, rms = rec.loudness(t_play + 0.3, t_play + 1.3)
            checks.check(rms > e2e.AUDIBLE_RMS, "the music plays (RMS %.4f)" % rms)
        else:
            peak, _ = rec.loudness(0, rec.seconds())
            checks.check(peak < e2e.SILENT_PEAK, "without its file the music is silent (peak %.5f)" % peak)
    checks.finish()


if __name__ == "__main__":
    main()
