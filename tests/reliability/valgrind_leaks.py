#!/usr/bin/env python3
"""valgrind_leaks.py — the real game under valgrind's memcheck in a real window (Xvfb):
start-up with the shipped assets, the title skipped with a key, a few seconds of play
(walking, jumping, the action keys, a pause and a resume), then a close request as a window
manager's close button sends it. Passes when the game exits as after any normal quit
(status 0, as src/main.cpp returns it) and memcheck
reports no memory error and no leak, once the known leaks and errors of the graphics and
sound libraries are suppressed (valgrind.supp, each entry explained there).

Uses the real-window harness of tests/e2e (Xvfb on a free display, the X helper that
sends the close request). Skips (77) without Xvfb, xdotool or valgrind, except with CI=true.

usage: valgrind_leaks.py --game BIN --helper BIN --assets DIR --out DIR --suppressions FILE
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402

START_TIMEOUT = 120   # valgrind runs the game (and Mesa's software renderer) ~30x slower
EXIT_TIMEOUT = 120


def main():
    p = argparse.ArgumentParser()
    for name in ("--game", "--helper", "--assets", "--out", "--suppressions"):
        p.add_argument(name, required=True)
    args = p.parse_args()
    os.environ["QUILL_XHELPER"] = os.path.abspath(args.helper)
    args.tap = None

    missing = [t for t in ("Xvfb", "xdotool", "valgrind") if shutil.which(t) is None]
    if missing:
        what = "the leak check needs %s (./test.sh installs tools/test-packages.txt)" % ", ".join(missing)
        if os.environ.get("CI") == "true":
            print("FAIL: " + what)
            return 1
        print("SKIP: " + what)
        return e2e.SKIP

    os.makedirs(args.out, exist_ok=True)
    # The shipped assets as they are; only files the repository lacks get a stand-in.
    workdir = e2e.prepare_workdir(args, "valgrind", fill_in=True, own_world=False)
    log_path = os.path.join(workdir, "memcheck.log")
    command = ["valgrind", "--tool=memcheck", "--leak-check=full",
               "--show-leak-kinds=definite,indirect,possible",
               "--errors-for-leak-kinds=definite,indirect,possible",
               "--suppressions=" + os.path.abspath(args.suppressions),
               "--gen-suppressions=all", "--num-callers=40",
               "--log-file=" + log_path, os.path.abspath(args.game)]

    checks = e2e.Checks()
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as xvfb:
        env = dict(os.environ, DISPLAY=xvfb.display, ALSOFT_DRIVERS="null")
        env.pop("XAUTHORITY", None)
        env.pop("LD_PRELOAD", None)
        with open(os.path.join(workdir, "game.log"), "wb") as out:
            game = subprocess.Popen(command, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                status = play(args, xvfb, game, env)
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()

    with open(log_path, errors="replace") as f:
        report = f.read()
    print("memcheck log: " + log_path)
    for line in report.splitlines():
        if re.search(r"(definitely|indirectly|possibly) lost:|still reachable:|suppressed:|ERROR SUMMARY", line):
            print("  " + line.split("== ", 1)[-1])
    checks.check(status == 0, "the game quit normally (status 0) after the close (got %s)" % status)
    errors = re.search(r"ERROR SUMMARY: (\d+) errors", report)
    checks.check(errors is not None and errors.group(1) == "0",
                 "memcheck: no memory error and no leak beyond the suppressed ones")
    if errors is None or errors.group(1) != "0":
        # The first unexpected records, with the suppression that would silence each.
        blocks = re.findall(r"==\d+== (?:Invalid|Conditional|Use of|Syscall|Mismatched|"
                            r"\d[\d,]* .*?bytes in .*? (?:definitely|indirectly|possibly)).*?\n==\d+== \n",
                            report, re.S)
        for b in blocks[:5]:
            print(b)
    checks.finish()


def play(args, xvfb, game, env):
    """Start-up, a few seconds of play, the close request; the game's exit status."""
    def helper(*words):
        return subprocess.run([args.helper] + [str(w) for w in words], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)

    def xdotool(*words):
        subprocess.run(["xdotool"] + [str(w) for w in words], env=env, timeout=30, check=True)

    deadline = time.monotonic() + START_TIMEOUT
    window = None
    while window is None:
        r = helper("find", e2e.TITLE)
        if r.returncode == 0:
            window = int(r.stdout.split()[0])
        elif game.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("no game window (status %s)" % game.poll())
        else:
            time.sleep(0.2)
    helper("focus", window)
    time.sleep(2)
    xdotool("key", "Return")               # leaves the title (or the intro)
    time.sleep(1)
    xdotool("key", "Return")
    for keys, seconds in ((["Right"], 1.5), (["Right", "space"], 0.5), (["x"], 0.5),
                          (["Left"], 1.0), (["space"], 0.3), (["c"], 0.5)):
        for k in keys:
            xdotool("keydown", k)
        time.sleep(seconds)
        for k in keys:
            xdotool("keyup", k)
    xdotool("mousemove", "--window", window, 320, 192, "click", 1)   # pause events come and go
    time.sleep(0.5)
    helper("close", window)
    try:
        return game.wait(EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None


if __name__ == "__main__":
    sys.exit(main())
