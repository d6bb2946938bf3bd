#!/usr/bin/env python3
"""make-corpus.py — writes the seed corpora under fuzz/corpus/ (committed; run again only
to refresh them after the shipped levels change). Each seed is a real file or a file
broken in one way that a hand edit could break it.

    fuzz/make-corpus.py [BUILD_DIR]

The level links' seeds are made by the game's own encoder: with BUILD_DIR (default
build/), quillibrant-check --link there writes them; without it they are left as they are."""
import os
import pathlib
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent
shipped = (root.parent / "assets" / "level1.txt").read_bytes()
tokens = shipped.split()
BLOCK = 249

EXAMPLE = b"""2 1 0 14 10 4 10 9 10
""" + b"".join(b"2 " + b"1 " * 18 + b"2\n" for _ in range(10)) + \
    b"2 " + b"1 " * 15 + b"3 1 1 2\n" + b"0 " * 19 + b"0\n"


def level_byte(n):
    return bytes([n + 3])  # 0..199: n = b % 10 - 3


def flags(held=False, second=None, missing=False):
    f = 1 if held else 0
    if missing:
        f |= 0x7e
    if second is not None:
        f |= 0x80 | ((second + 3) << 1)
    return bytes([f])


def write(folder, name, data):
    d = root / "corpus" / folder
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


# --- the level loader: [level number][flags] file ---------------------------------
L = "level_loader"
for n in range(1, 6):
    write(L, f"shipped-level{n}", level_byte(n) + flags() + shipped)
write(L, "shipped-level5-over-held", level_byte(5) + flags(held=True) + shipped)
write(L, "shipped-level3-then-1", level_byte(3) + flags(second=1) + shipped)
write(L, "example-block", level_byte(1) + flags() + EXAMPLE)
write(L, "example-one-per-line", level_byte(1) + flags() + b"\n".join(EXAMPLE.split()))
write(L, "example-one-line-tabs-crlf", level_byte(1) + flags() + b"\t".join(EXAMPLE.split()) + b"\r\n")
write(L, "ends-inside-block2-load3", level_byte(3) + flags(held=True) + b" ".join(tokens[:BLOCK + 100]))
write(L, "four-blocks-load5", level_byte(5) + flags() + b" ".join(tokens[:4 * BLOCK]))
junk = list(tokens)
junk[BLOCK + 9 + 57] = b"x"
write(L, "letter-in-block2", level_byte(2) + flags() + b" ".join(junk))
nul = list(tokens)
nul[9 + 20] = b"12\x00abc"
write(L, "nul-in-token", level_byte(1) + flags() + b" ".join(nul))
write(L, "level0-held", level_byte(0) + flags(held=True) + shipped)
write(L, "level-negative-held", level_byte(-2) + flags(held=True) + shipped)
write(L, "level-very-negative", bytes([250]) + flags() + shipped)
write(L, "empty-file", level_byte(1) + flags(held=True))
write(L, "missing-file", level_byte(2) + flags(held=True, missing=True))
edge = [b"2147483647", b"-2147483648", b"0", b"+5", b"-0", b"007", b"2147483647", b"-1", b"3"]
codes = [b"3", b"7", b"-1", b"2147483647", b"-2147483648", b"2147483648", b"99999999999",
         b"+2", b"-0", b"1e3", b"0x10", b"--1"]
write(L, "huge-and-odd-numbers", level_byte(1) + flags() + b" ".join(edge + codes * 20))
codes3 = list(tokens[:BLOCK])
codes3[-1] = b"3"
write(L, "last-code-3-load2", level_byte(2) + flags() + b" ".join(codes3))

# --- the script reader: script text ---------------------------------------------------
S = "script"
write(S, "walk-jump-use", b"# walk right, jump, use the item\npress Right\nframes 120\n"
      b"press Space\nframes 30\nrelease Space Right\npress X\nframes 40\nrelease X\n")
write(S, "window-events", b"event lostfocus\nframes 10\nevent gainedfocus\nevent resized\n"
      b"event mousepress\nframes 5\nevent closed\nframes 1\n")
write(S, "comments-blank-crlf", b"\r\n# only a comment\r\n   \r\npress Left C # two keys\r\nframes 0\r\n")
write(S, "tabs-and-many-keys", b"press\tLeft\tRight\tSpace\tX\tC\tA\tReturn\nframes\t1000000000\n")
write(S, "unknown-key", b"press Left\npress Jump\nframes 3\n")
write(S, "unknown-command", b"frames 3\nwait 10\n")
write(S, "unknown-event", b"event keypress\n")
write(S, "event-two-names", b"event closed resized\n")
write(S, "press-no-key", b"press\n")
write(S, "frames-missing", b"frames\n")
write(S, "frames-negative", b"frames -1\n")
write(S, "frames-too-many", b"frames 1000000001\n")
write(S, "frames-plus-sign", b"frames +5\n")
write(S, "frames-exponent", b"frames 1e3\n")
write(S, "frames-huge", b"frames 99999999999999999999999\n")
write(S, "nul-bytes", b"press Left\x00\nframes 1\x002\n")
write(S, "no-final-newline", b"press Space\nframes 7")
write(S, "empty", b"")
SUM = b"0123456789abcdef" * 4
write(S, "recording", b"recording 1 levels-sha256 " + SUM + b" startup-seconds 0.14349999999999999\n"
      b"frames 3\nclock 4.0001001358032227\nevent keypress Return\nframes 1\nevent other\n"
      b"held Right Space\nframes 2\nevent keyrelease Unknown\nheld\nframes 1\nevent lostfocus\nframes 1\n")
write(S, "recording-cut-short", b"recording 1 levels-sha256 none startup-seconds 0\nframes 3\nfra")
write(S, "recording-version-2", b"recording 2 levels-sha256 none startup-seconds 0\nframes 1\n")
write(S, "recording-not-first", b"frames 1\nrecording 1 levels-sha256 none startup-seconds 0\n")
write(S, "recording-bad-sum", b"recording 1 levels-sha256 0123 startup-seconds 0\n")
write(S, "clock-negative", b"clock -1\nframes 1\n")
write(S, "keypress-without-key", b"event keypress\nevent other Left\n")
write(S, "start-level", b"recording 1 levels-sha256 none startup-seconds 0 start-level 3\nevent keypress Enter\n"
      b"frames 2\nheld Left X\nframes 40\n")
write(S, "start-level-out-of-range", b"recording 1 levels-sha256 none startup-seconds 0 start-level 6\nframes 1\n")
write(S, "an-hour-and-a-frame", b"frames 400000\npress Left\nframes 32001\n")

# --- the game on a hostile level: [start level][16 hand bytes] file ------------------
P = "level_play"
walk = bytes([0x02, 0x02, 0x06, 0x02, 0x0a, 0x0a, 0x0a, 0x01, 0x05, 0x10, 0x10, 0x02, 0x22, 0x62, 0x02, 0xa2])
for n in range(5):
    write(P, f"shipped-level{n + 1}", bytes([n]) + walk + shipped)
write(P, "example-block", bytes([0]) + walk + EXAMPLE)
odd = list(tokens)
for b in range(5):
    odd[b * BLOCK + 0:b * BLOCK + 9] = [b"-3", b"9", b"-1", b"25", b"-4", b"30", b"14", b"-1", b"99"]
write(P, "header-out-of-range", bytes([0]) + walk + b" ".join(odd))
huge = list(tokens)
for b in range(5):
    huge[b * BLOCK + 0:b * BLOCK + 9] = [b"2147483647", b"-2147483648", b"1", b"2147483647",
                                         b"-2147483648", b"0", b"2147483647", b"67108864", b"-67108864"]
write(P, "header-huge", bytes([0]) + walk + b" ".join(huge))
write(P, "all-solid", bytes([2]) + walk + b" ".join([b"0"] * (5 * BLOCK)))
write(P, "truncated", bytes([3]) + walk + b" ".join(tokens[:2 * BLOCK + 50]))
write(P, "empty-file", bytes([0]) + walk)

# --- level links: [0 + a link text] or [1 + a level file] ---------------------------------
K = "level_link"
check = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root.parent / "build") / "quillibrant-check"


def link_of(data, option="--link", extra=()):
    tmp = root / "corpus" / ".link-source.txt"
    tmp.write_bytes(data)
    try:
        return subprocess.run([str(check), option, str(tmp), *extra], check=True, capture_output=True,
                              cwd=root.parent).stdout.strip()
    finally:
        tmp.unlink()


if check.exists():
    shipped_link = link_of(shipped)
    write(K, "shipped-link", b"\0" + shipped_link)
    write(K, "example-link", b"\0" + link_of(EXAMPLE))
    write(K, "huge-header-link", b"\0" + link_of(b" ".join(huge[:BLOCK])))
    write(K, "short-file-link", b"\0" + link_of(b" ".join(tokens[:300])))
    write(K, "empty-file-link", b"\0" + link_of(b""))
    write(K, "shipped-link-cut", b"\0" + shipped_link[:len(shipped_link) // 2])
    write(K, "shipped-link-version-2", b"\0" + b"2" + shipped_link[1:])
    write(K, "shipped-file", b"\1" + shipped)
    write(K, "odd-file", b"\1" + b" ".join(odd))
    write(K, "letter-file", b"\1" + b" ".join(junk))

# --- run links: a link text ------------------------------------------------------------------
R = "run_link"
if check.exists():
    whole = link_of((root.parent / "examples" / "whole-game.rec").read_bytes(), "--run-link")
    write(R, "whole-game", whole)
    write(R, "whole-game-cut", whole[:len(whole) * 2 // 3])
    one = root / "corpus" / ".one-level.rec"
    one.write_bytes(b"recording 1 levels-sha256 none startup-seconds 0 start-level 3\nevent keypress Enter\n"
                    b"frames 2\nheld Left X\nframes 40\nevent lostfocus\nclock 5.5\nframes 10\n")
    try:
        write(R, "own-levels", subprocess.run([str(check), "--run-link", str(one), "--levels",
                                               str(root / "corpus" / "level_loader" / "empty-file")],
                                              capture_output=True, cwd=root.parent).stdout.strip())
    finally:
        one.unlink()

# --- runs verified and raced as ghosts: [LEVELS \\0 SCRIPT] or [a run link's text] -------
C = "run_check"
rec = (root.parent / "examples" / "whole-game.rec").read_bytes().split(b"\n")
ENTER = b"event keypress Enter\nframes 1\nevent keyrelease Enter\n"
level5 = b"\n".join(l for l in (root.parent / "examples" / "level5.txt").read_bytes().split(b"\n")
                    if not l.startswith(b"#"))
write(C, "shipped-into-room-2", shipped + b"\0" + b"\n".join(rec[1:60]) + b"\n")
write(C, "shipped-level-5", shipped + b"\0recording 1 levels-sha256 none startup-seconds 0 start-level 5\n" +
      ENTER + level5)
write(C, "example-walk", EXAMPLE + b"\0" + ENTER + b"press Right\nframes 120\npress Space\nframes 30\n"
      b"release Space Right\npress X\nframes 40\n")
write(C, "huge-header-walk", b" ".join(huge) + b"\0" + ENTER + b"held Right X\nframes 300\nevent lostfocus\nframes 5\n")
write(C, "odd-header-walk", b" ".join(odd) + b"\0" + ENTER + b"press Left\nframes 200\n")
write(C, "truncated-walk", b" ".join(tokens[:2 * BLOCK + 50]) + b"\0" + ENTER + b"press Right Space\nframes 600\n")
write(C, "empty-levels", b"\0" + ENTER + b"frames 300\n")
if check.exists():
    write(C, "own-levels-link", (root / "corpus" / R / "own-levels").read_bytes())
    write(C, "whole-game-link", whole)
