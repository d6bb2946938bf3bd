"""e2e.py — the harness shared by the real-window tests (python3 standard library only).

It starts Xvfb on a display of its own (see Xvfb), runs the
real `quillibrant` in a working directory of its own that holds a copy of the assets
(altered as a test needs), records everything the game plays through OpenAL Soft's wave
output, logs every shown frame through the frame tap (frametap.cpp), drives the game with
xdotool and the X helper (xhelper.cpp), and reads pictures the way a player sees them:
whether text of a colour is in an area, whether Vodiv is there, whether the picture moved.
Everything it starts it stops again, also when a check throws.
"""
import argparse
import array
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import time
import wave
import zlib

TITLE = "Quillibrant by morvane :: TF22 48-hr Game"
WIDTH, HEIGHT = 640, 384
ASSET_FILES = ["sprites.png", "minecraftia.ttf", "gush.wav", "click.wav", "spring.wav",
               "ding.wav", "vezorezove.ogg", "level1.txt"]
SOUND_FILES = ["gush.wav", "click.wav", "spring.wav", "ding.wav", "vezorezove.ogg"]
SKIP = 77

# Colours of the test's own sprite sheet (make_sheet): Vodiv's column is magenta, the
# background tile has a dark stripe down its left edge, the floor is green, every other
# cell a shade of teal. None of them is white, grey or the caption's brown.
VODIV = (255, 0, 255)
BACKGROUND = (40, 60, 120)
STRIPE = (10, 10, 30)
FLOOR = (90, 150, 90)
CAPTION = (128, 96, 71)      # the help text's colour
FALLBACK_FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]


# --- arguments, skipping, checks -----------------------------------------------------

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


# --- pictures ------------------------------------------------------------------------

class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def load_ppm(path):
        with open(path, "rb") as f:
            data = f.read()
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6":
            raise ValueError("%s: not a binary PPM" % path)
        w, h = int(parts[1]), int(parts[2])
        return Image(w, h, data[len(data) - w * h * 3:])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def mask(self, colours):
        """One byte per pixel, 1 where the pixel lies in colours = (low, high) per channel."""
        low, high = colours
        result = None
        for ch in range(3):
            table = bytes(1 if low[ch] <= v <= high[ch] else 0 for v in range(256))
            plane = int.from_bytes(self.rgb[ch::3].translate(table), "big")
            result = plane if result is None else result & plane
        return result.to_bytes(self.width * self.height, "big")

    def _rows(self, colours, area):
        x0, y0, x1, y1 = area or (0, 0, self.width, self.height)
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        m = self.mask(colours)
        for y in range(y0, y1):
            yield y, m[y * self.width + x0:y * self.width + x1], x0

    def count(self, colours, area=None):
        """How many pixels in area (x0, y0, x1, y1; ends exclusive) have such a colour."""
        return sum(row.count(1) for _, row, _ in self._rows(colours, area))

    def box(self, colours, area=None):
        """Bounding box (x0, y0, x1, y1) of the pixels of such a colour, or None."""
        found = None
        for y, row, x0 in self._rows(colours, area):
            a = row.find(1)
            if a < 0:
                continue
            b = row.rfind(1)
            if found is None:
                found = [x0 + a, y, x0 + b + 1, y + 1]
            else:
                found = [min(found[0], x0 + a), found[1], max(found[2], x0 + b + 1), y + 1]
        return tuple(found) if found else None

    def columns(self, colours, y):
        """The x of every pixel of such a colour in row y."""
        row = self.mask(colours)[y * self.width:(y + 1) * self.width]
        return [x for x, v in enumerate(row) if v]

    def differs(self, other, threshold=1000):
        """Whether more than `threshold` pixels differ (a player would see the change)."""
        if (self.width, self.height) != (other.width, other.height):
            return True
        x = (int.from_bytes(self.rgb, "big") ^ int.from_bytes(other.rgb, "big"))
        d = x.to_bytes(len(self.rgb), "big").translate(bytes([0] + [1] * 255))
        per_pixel = (int.from_bytes(d[0::3], "big") | int.from_bytes(d[1::3], "big")
                     | int.from_bytes(d[2::3], "big"))
        return per_pixel.to_bytes(self.width * self.height, "big").count(1) > threshold

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))
        write_png(path, self.width, self.height, raw, colour_type=2)


def near(colour, tolerance=24):
    """The colours within `tolerance` of `colour` in each channel."""
    return (tuple(max(0, c - tolerance) for c in colour), tuple(min(255, c + tolerance) for c in colour))


WHITISH = ((191, 191, 191), (255, 255, 255))   # white text and its brightest edges


def write_png(path, width, height, raw, colour_type):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


# --- the test's own assets -----------------------------------------------------------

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
    frames = array.array("h", (int(12000 * __import__("math").sin(2 * 3.141592653589793 * frequency * i / rate))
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


# --- sound ---------------------------------------------------------------------------

class Recording:
    """The wave output's file: per-frame loudness (largest channel magnitude, 0..1)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise ValueError("%s: not a WAV file" % path)
        pos, fmt = 12, None
        while pos + 8 <= len(data):
            kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
            body = data[pos + 8:pos + 8 + size]
            if kind == b"fmt ":
                tag, channels, rate = struct.unpack("<HHI", body[:8])
                bits = struct.unpack("<H", body[14:16])[0]
                if tag == 0xFFFE:
                    tag = struct.unpack("<H", body[24:26])[0]
                fmt = (tag, channels, rate, bits)
            if kind == b"data":
                # The size is only written when the device closes; read to the end.
                samples = data[pos + 8:]
                break
            pos += 8 + size + (size & 1)
        else:
            raise ValueError("%s: no data chunk" % path)
        tag, channels, rate, bits = fmt
        if tag == 3 and bits == 32:
            values = array.array("f", samples[:len(samples) // 4 * 4])
            scale = 1.0
        elif tag == 1 and bits == 16:
            values = array.array("h", samples[:len(samples) // 2 * 2])
            scale = 1.0 / 32768
        elif tag == 1 and bits == 8:
            values = array.array("b", bytes((b - 128) & 0xFF for b in samples))
            scale = 1.0 / 128
        else:
            raise ValueError("%s: unexpected sample format %r" % (path, fmt))
        self.rate, self.channels = rate, channels
        self.values, self.scale = values, scale

    def seconds(self):
        return len(self.values) / self.channels / self.rate

    def loudness(self, t0, t1):
        """Largest magnitude and RMS between t0 and t1 seconds from the device's start."""
        a = max(0, int(t0 * self.rate)) * self.channels
        b = min(len(self.values), int(t1 * self.rate) * self.channels)
        if b <= a:
            return 0.0, 0.0
        part = self.values[a:b]
        peak = max(abs(v) for v in part) * self.scale
        rms = (sum(v * v for v in part) / len(part)) ** 0.5 * self.scale
        return peak, rms


SILENT_PEAK = 1e-3    # the mixer writes exact zeros while nothing plays
AUDIBLE_RMS = 1e-3    # about -60 dBFS: any music carries more than this


# --- the display and the game --------------------------------------------------------

class Xvfb:
    """An X server on a display no one else uses; `with Xvfb(log) as x:` ... x.display.

    Other programs on the machine may run X servers too (some started with a fixed
    number, which can leave a display's lock file missing while its server still runs),
    so the number is drawn at random from a high range, skipped when its lock file or any
    socket of it exists, and the server counts as ready only once a client can talk to it."""

    FIRST, LAST = 300, 999

    def __init__(self, log_path, helper=None, screen=(1024, 768)):
        self.log_path = log_path
        self.screen = screen
        self.helper = helper or os.environ.get("QUILL_XHELPER")
        self.proc = None
        self.display = None

    @staticmethod
    def _taken(n):
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            return True
        try:
            with open("/proc/net/unix") as f:
                return ("/tmp/.X11-unix/X%d\n" % n) in f.read()
        except OSError:
            return False

    def _answers(self):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("XAUTHORITY", None)
        r = subprocess.run([self.helper, "ping"], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=10)
        return r.returncode == 0 and r.stdout.split() == [b"%d" % n for n in self.screen]

    def __enter__(self):
        rng = random.Random(os.getpid() ^ time.monotonic_ns())
        for _ in range(8):
            n = rng.randint(self.FIRST, self.LAST)
            if self._taken(n):
                continue
            self.display = ":%d" % n
            log = open(self.log_path, "ab")
            # -noreset: otherwise the server resets each time its last client leaves (our
            # readiness check, a screenshot) and refuses whoever connects meanwhile.
            self.proc = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
            log.close()
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and self.proc.poll() is None:
                if self._answers():
                    return self
                time.sleep(0.05)
            self.__exit__(None, None, None)
        raise RuntimeError("could not start Xvfb on a free display (see %s)" % self.log_path)

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return False


class Game:
    """One run of the game (or of a command that starts it) under an Xvfb."""

    def __init__(self, args, xvfb, workdir, command=None):
        self.args, self.xvfb, self.workdir = args, xvfb, workdir
        self.command = command or [os.path.abspath(args.game)]
        self.proc = None
        self.window = None
        self.wav_path = os.path.join(workdir, "sound.wav")
        self.frame_log = os.path.join(workdir, "frames.log")
        self.shots = 0
        self.helpers = []

    # Starting and stopping.
    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.xvfb.display
        env.pop("XAUTHORITY", None)
        return env

    def __enter__(self):
        conf = os.path.join(self.workdir, "alsoft.conf")
        with open(conf, "w") as f:
            f.write("[general]\ndrivers=wave\n\n[wave]\nfile=%s\n" % self.wav_path)
        for p in (self.wav_path, self.frame_log):
            if os.path.exists(p):
                os.remove(p)
        env = self.env()
        env["ALSOFT_CONF"] = conf
        env["ALSOFT_DRIVERS"] = "wave"   # ./test.sh sets null for everything else
        env["LD_PRELOAD"] = os.path.abspath(self.args.tap)
        env["QUILL_FRAME_LOG"] = self.frame_log
        self.out = open(os.path.join(self.workdir, "game.log"), "wb")
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(self.command, cwd=self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self.out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        return self

    def __exit__(self, *exc):
        for h in self.helpers:
            if h.poll() is None:
                h.kill()
                h.wait()
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self.out.close()
        return False

    def now(self):
        """Seconds since the game's process was started."""
        return time.monotonic() - self.t0

    def alive(self):
        return self.proc.poll() is None

    def log(self):
        with open(os.path.join(self.workdir, "game.log"), "rb") as f:
            return f.read().decode(errors="replace")

    # X requests.
    def helper(self, *words, check=True):
        r = subprocess.run([self.args.helper] + [str(w) for w in words], env=self.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError("quill-xhelper %s failed: %s" % (" ".join(map(str, words)),
                                                                r.stderr.decode().strip()))
        return r

    def xdotool(self, *words):
        subprocess.run(["xdotool"] + [str(w) for w in words], env=self.env(), check=True, timeout=20)

    def wait_window(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = self.helper("find", TITLE, check=False)
            if r.returncode == 0:
                self.window = int(r.stdout.split()[0])
                return self.window
            if not self.alive():
                raise RuntimeError("the game ended (status %s) before its window showed "
                                   "(Xvfb on %s %s):\n%s"
                                   % (self.proc.returncode, self.xvfb.display,
                                      "running" if self.xvfb.proc.poll() is None
                                      else "ended with status %s" % self.xvfb.proc.returncode,
                                      self.log()))
            time.sleep(0.02)
        raise RuntimeError("no window titled %r within %d s" % (TITLE, timeout))

    def size(self):
        w, h = self.helper("size", self.window).stdout.split()
        return int(w), int(h)

    def shot(self):
        """The window's picture now, and the time (since start) at which it was taken."""
        self.shots += 1
        path = os.path.join(self.workdir, "shot.ppm")
        before = self.now()
        self.helper("shot", self.window, path)
        return Image.load_ppm(path), (before + self.now()) / 2

    def wait_for(self, test, timeout, what):
        """Takes pictures until test(picture) holds; returns (picture, time)."""
        deadline = time.monotonic() + timeout
        while True:
            img, t = self.shot()
            if test(img):
                return img, t
            if time.monotonic() > deadline:
                img.save_png(os.path.join(self.workdir, "timeout.png"))
                raise RuntimeError("%s not seen within %.1f s (last picture: %s/timeout.png)"
                                   % (what, timeout, self.workdir))
            if not self.alive():
                raise RuntimeError("the game ended (status %s) while waiting for %s"
                                   % (self.proc.returncode, what))
            time.sleep(0.02)

    def key(self, name):
        self.xdotool("key", name)

    def key_down(self, name):
        self.xdotool("keydown", name)

    def key_up(self, name):
        self.xdotool("keyup", name)

    def click(self, x=320, y=192):
        self.xdotool("mousemove", "--window", self.window, x, y, "click", 1)

    def focus_elsewhere(self):
        """Maps another program's window and gives it the focus; kept until the run ends."""
        h = subprocess.Popen([self.args.helper, "other-window"], env=self.env(),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.helpers.append(h)
        line = h.stdout.readline()
        if line.strip() != b"ready":
            raise RuntimeError("the other window did not take the focus")

    def request_close(self):
        """Sends the close request; returns the time it was sent."""
        self.helper("close", self.window)
        return self.now()

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    # What the run left behind.
    def frames(self):
        """Times (since start) at which frames were shown."""
        if not os.path.exists(self.frame_log):
            return []
        with open(self.frame_log) as f:
            return [int(line) / 1e9 - self.t0 for line in f if line.strip()]

    def recording(self):
        return Recording(self.wav_path)


def is_play(img):
    """The room is drawn: plenty of the test sheet's background tile."""
    return img.count(near(BACKGROUND, 8)) > 5000


def vodiv_box(img):
    return img.box(near(VODIV, 8))


def standing_at_start(img):
    """Vodiv has landed on the floor at the room's left edge: the view then shows the
    level from (0, 192), so his 32 x 32 cell fills window (0, 256)-(64, 320)."""
    box = vodiv_box(img)
    return (box is not None and box[0] <= 4 and 248 <= box[1] <= 262
            and img.count(near(FLOOR, 8)) > 5000)


def text_box(img):
    return img.box(WHITISH)


def screen_kind(img):
    """What a player sees: 'play', 'intro', 'title', or 'black'."""
    if is_play(img):
        return "play"
    box = text_box(img)
    # A few white pixels are no text: without a font SFML still draws a dot of its own.
    if box is None or img.count(WHITISH) < 200:
        return "black"
    # The intro's lines start at the window's left edge; the title's at x = 100 or more.
    return "intro" if box[0] < 60 else "title"
