"""install_test.py — `cmake --install` into a fresh prefix, then play the installed game.

The install puts the launcher in bin/, the game in libexec/quillibrant/, its assets in
share/quillibrant/assets/, the menu entry in share/applications/ and the 64 x 64 icon in
share/icons/hicolor/64x64/apps/. The launcher, started from an unrelated folder, runs the
game from its data folder: the window opens, the title text shows, a key brings the room,
the music plays, every installed asset loads, and closing ends it with status 0.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
import installed  # noqa: E402


def desktop_entry(path):
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f]
    keys = {}
    if lines and lines[0] == "[Desktop Entry]":
        for line in lines[1:]:
            if "=" in line and not line.startswith("#"):
                k, v = line.split("=", 1)
                keys[k] = v
    return keys


def main():
    args = e2e.parse_args(lambda p: p.add_argument("--build", required=True, help="the build folder"))
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    root = os.path.join(args.out, "install")
    shutil.rmtree(root, ignore_errors=True)
    prefix = os.path.join(root, "prefix")
    r = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if not checks.check(r.returncode == 0, "cmake --install succeeds"):
        print(r.stdout.decode(errors="replace"))
        checks.finish()

    launcher = os.path.join(prefix, "bin", "quillibrant")
    game = os.path.join(prefix, "libexec", "quillibrant", "quillibrant")
    data = os.path.join(prefix, "share", "quillibrant", "assets")
    entry = os.path.join(prefix, "share", "applications", "quillibrant.desktop")
    icon = os.path.join(prefix, "share", "icons", "hicolor", "64x64", "apps", "quillibrant.png")
    checks.check(os.access(launcher, os.X_OK), "bin/quillibrant is an executable launcher")
    checks.check(os.access(game, os.X_OK), "the game is installed in libexec/quillibrant/")
    wanted = sorted(f for f in os.listdir(args.assets) if f != "icon.png")
    have = sorted(os.listdir(data)) if os.path.isdir(data) else []
    checks.check(have == wanted, "share/quillibrant/assets/ holds the game's assets (%s)" % " ".join(have))
    keys = desktop_entry(entry) if os.path.exists(entry) else {}
    checks.check(keys.get("Type") == "Application" and keys.get("Name") == "Quillibrant"
                 and keys.get("Exec") == launcher and keys.get("Icon") == "quillibrant"
                 and keys.get("Terminal") == "false",
                 "the menu entry runs the installed launcher with the game's icon (%s)" % keys)
    validator = shutil.which("desktop-file-validate")
    if validator or os.environ.get("CI") == "true":
        v = subprocess.run([validator or "desktop-file-validate", entry],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT) if validator else None
        checks.check(v is not None and v.returncode == 0 and not v.stdout.strip(),
                     "desktop-file-validate accepts the menu entry (%s)"
                     % ("not installed" if v is None else v.stdout.decode().strip() or "clean"))
    else:
        print("note: desktop-file-validate not installed; the entry's keys were checked only")
    checks.check(e2e.png_size(icon) == (64, 64), "the icon is a 64 x 64 PNG")

    # Start the installed game the way the menu does: the launcher, from elsewhere (and
    # recording the game into a file named relative to there).
    workdir = os.path.join(root, "elsewhere")
    installed.play(args, checks, [launcher, "--record", "game.rec"], workdir, have,
                   e2e.near((128, 128, 128), 127))
    recording = os.path.join(workdir, "game.rec")
    with open(recording) if os.path.exists(recording) else open(os.devnull) as f:
        first = f.readline()
    checks.check(first.startswith("recording 1 "),
                 "the launcher passes --record on, the file lands where it was started (%r)" % first)
    checks.finish()


if __name__ == "__main__":
    main()
