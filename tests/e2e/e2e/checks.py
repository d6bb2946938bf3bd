"""checks.py — the command line every real-window test takes, skipping, and the checks'
summary."""
import argparse
import os
import shutil
import sys

SKIP = 77


def parse_args(extra=None):
    p = argparse.ArgumentParser()
    p.add_argument("--game", required=True, help="the quillibrant binary")
    p.add_argument("--helper", required=True, help="the quill-xhelper binary")
    p.add_argument("--tap", required=True, help="the frame tap library (LD_PRELOAD)")
    p.add_argument("--assets", required=True, help="the repository's assets folder")
    p.add_argument("--out", required=True, help="folder for working directories and pictures")
    if extra:
        extra(p)
    args = p.parse_args()
    os.environ["QUILL_XHELPER"] = os.path.abspath(args.helper)   # for Xvfb's readiness check
    return args


def require_real_window_tools():
    """Exits with SKIP when Xvfb or xdotool is missing; with CI=true that is a failure."""
    missing = [t for t in ("Xvfb", "xdotool") if shutil.which(t) is None]
    if not missing:
        return
    if os.environ.get("CI") == "true":
        print("FAIL: %s not installed; with CI=true the real-window tests must run "
              "(./test.sh installs tools/test-packages.txt)" % ", ".join(missing))
        sys.exit(1)
    print("SKIP: the real-window tests need %s (./test.sh installs them from "
          "tools/test-packages.txt)" % ", ".join(missing))
    sys.exit(SKIP)


class Checks:
    """Collects named checks; finish() prints a summary line and exits 0 or 1."""

    def __init__(self):
        self.failed = []
        self.count = 0

    def check(self, ok, what):
        self.count += 1
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        if not ok:
            self.failed.append(what)
        return ok

    def finish(self):
        passed = self.count - len(self.failed)
        print("%d passed, %d failed" % (passed, len(self.failed)), flush=True)
        sys.exit(1 if self.failed else 0)


def run_case(extra, cases, name):
    """The main of a test script of several cases: reads the command line (the case last,
    `extra` adding its options), skips without the real-window tools, runs the case under
    an Xvfb of its own (its log beside the runs, named after `name` and the case) and
    exits with the summary."""
    from .xserver import Xvfb
    args = parse_args(extra)
    require_real_window_tools()
    checks = Checks()
    os.makedirs(args.out, exist_ok=True)
    with Xvfb(os.path.join(args.out, "xvfb-%s-%s.log" % (name, args.case))) as x:
        cases[args.case](args, x, checks)
    checks.finish()
