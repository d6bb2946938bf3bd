"""game.py — one run of the game under an Xvfb: its process, its window driven with
xdotool and the X helper (xhelper.cpp), the frames the frame tap (frametap.cpp) logged,
and the steps every test shares (the start of play, the close that must end it with 0)."""
import os
import signal
import subprocess
import time

from .pictures import Image, is_play, screen_kind
from .sound import Recording

TITLE = "Quillibrant by morvane :: TF22 48-hr Game"
WIDTH, HEIGHT = 640, 384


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
        # The settings of the test's own (never the machine's player's): config/ in its
        # working directory.
        env["XDG_CONFIG_HOME"] = os.path.join(os.path.abspath(self.workdir), "config")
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

    def seen(self, test, timeout, what="a picture"):
        """Takes pictures until test(picture) holds; returns (picture, time), or None when
        `timeout` seconds pass first (the last picture is kept as timeout.png)."""
        deadline = time.monotonic() + timeout
        while True:
            img, t = self.shot()
            if test(img):
                return img, t
            if time.monotonic() > deadline:
                img.save_png(os.path.join(self.workdir, "timeout.png"))
                return None
            if not self.alive():
                raise RuntimeError("the game ended (status %s) while waiting for %s"
                                   % (self.proc.returncode, what))
            time.sleep(0.02)

    def wait_for(self, test, timeout, what):
        """As seen(), but a picture that does not come is an error naming `what`."""
        found = self.seen(test, timeout, what)
        if found is None:
            raise RuntimeError("%s not seen within %.1f s (last picture: %s/timeout.png)"
                               % (what, timeout, self.workdir))
        return found

    # The steps every test shares.
    def skip_title(self, timeout=3.5):
        """The start of play as a player makes it: waits for the window and the title
        screen, then presses Return, which goes straight into play (no intro). Returns
        the title's picture, the time it was seen and the time of the key."""
        self.wait_window()
        title, t_title = self.wait_for(lambda i: screen_kind(i) == "title", timeout, "the title screen")
        pressed = self.now()
        self.key("Return")
        return title, t_title, pressed

    def start_play(self, room=is_play, timeout=2.0, what="the room after a key"):
        """skip_title(), then waits until the picture shows room(picture); returns
        (picture, time)."""
        self.skip_title()
        return self.wait_for(room, timeout, what)

    def close_and_expect_0(self, checks, within=1.0):
        """Sends the window's close request (as a window manager's close button does; when
        no window showed, just waits) and checks that the game ends with status 0 within
        `within` seconds. Returns the status (None if it did not end)."""
        sent = self.request_close() if self.window else self.now()
        status = self.wait_exit(3.0)
        took = self.now() - sent
        checks.check(status == 0 and took < within,
                     "closing the window ends the game with status 0 within %g s (status %s after %.2f s)"
                     % (within, status, took))
        if status != 0:
            print(self.log())
        return status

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
