"""sound.py — what the game played, read from OpenAL Soft's wave output."""
import array
import struct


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
