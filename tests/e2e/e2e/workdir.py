"""workdir.py — a test's working directory: a copy of the repository's assets, altered as
the test needs, with the test's own sprite sheet and level (whose colours and layout the
picture checks rely on) and stand-ins for a missing font or sound."""
import array
import math
import os
import shutil
import wave

from .pictures import BACKGROUND, FLOOR, STRIPE, VODIV, write_png

ASSET_FILES = ["sprites.png", "minecraftia.ttf", "gush.wav", "click.wav", "spring.wav",
               "ding.wav", "vezorezove.ogg", "level1.txt"]
SOUND_FILES = ["gush.wav", "click.wav", "spring.wav", "ding.wav", "vezorezove.ogg"]
FALLBACK_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]


def make_sheet(path):
    """A 512 x 256 sprite sheet in 32 x 32 cells whose colours tell the actors apart."""
    w, h = 512, 256
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            col, r = x // 32, y // 32
            if col == 0:
                c = VODIV
            elif (col, r) == (2, 0):
                c = STRIPE if x % 32 < 2 else BACKGROUND
            elif (col, r) == (1, 0):
                c = FLOOR
            else:
                c = (0, 100 + 9 * col, 100 + 9 * r)
            row += bytes(c)
        rows.append(bytes(row))
    write_png(path, w, h, b"".join(rows), colour_type=2)


def make_level(path):
    """Five copies of an open room: a floor along the bottom, the stranger, the item and
    the cat standing on it far to the right, Vodiv's way to them clear."""
    header = "0 0 0 16 10 12 10 18 10"
    rows = ["1 " * 19 + "1"] * 11 + ["0 " * 19 + "0"]
    block = header + "\n" + "\n".join(rows) + "\n"
    with open(path, "w") as f:
        f.write(block * 5)


def make_tone(path, seconds, frequency):
    """A plain sine tone as 16-bit mono WAV (SFML reads a sound file by its content, so a
    WAV stands in for the Ogg music as well)."""
    rate = 22050
    frames = array.array("h", (int(12000 * math.sin(2 * math.pi * frequency * i / rate))
                               for i in range(int(rate * seconds))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames.tobytes())


def prepare_workdir(args, name, fill_in=True, own_world=True, remove=(), replace=None):
    """A fresh working directory runs/NAME with assets/ copied from the repository.

    fill_in: a file the repository does not have yet gets a stand-in (a font from Debian's
    DejaVu, a sine tone), so that text and music can be checked whatever assets/ holds.
    own_world: the sprite sheet and level file are the test's own (make_sheet, make_level),
    whose colours and layout the checks rely on. remove: files to delete afterwards;
    replace: {file name: bytes} written last."""
    workdir = os.path.join(args.out, name)
    shutil.rmtree(workdir, ignore_errors=True)
    assets = os.path.join(workdir, "assets")
    os.makedirs(assets)
    if os.path.isdir(args.assets):
        for f in os.listdir(args.assets):
            src = os.path.join(args.assets, f)
            if os.path.isfile(src):
                shutil.copyfile(src, os.path.join(assets, f))
    if own_world:
        make_sheet(os.path.join(assets, "sprites.png"))
        make_level(os.path.join(assets, "level1.txt"))
    if fill_in:
        font = os.path.join(assets, "minecraftia.ttf")
        if not os.path.exists(font):
            source = next((f for f in FALLBACK_FONTS if os.path.exists(f)), None)
            if source is None:
                raise RuntimeError("no font in assets/ and no DejaVu font installed (fonts-dejavu-core)")
            shutil.copyfile(source, font)
        for i, f in enumerate(SOUND_FILES):
            p = os.path.join(assets, f)
            if not os.path.exists(p):
                make_tone(p, 1.0 if f.endswith(".ogg") else 0.2, 330 + 110 * i)
    for f in remove:
        p = os.path.join(assets, f)
        if os.path.exists(p):
            os.remove(p)
    for f, data in (replace or {}).items():
        with open(os.path.join(assets, f), "wb") as out:
            out.write(data)
    return workdir
