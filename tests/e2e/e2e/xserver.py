"""xserver.py — an X server (Xvfb) of the test's own, stopped again when the test ends."""
import os
import random
import subprocess
import time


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
