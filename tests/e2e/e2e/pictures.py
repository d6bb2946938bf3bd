"""pictures.py — the window's pictures read the way a player sees them: whether text of a
colour is in an area, whether Vodiv is there, whether the picture moved; and PNG files."""
import struct
import zlib

# Colours of the test's own sprite sheet (make_sheet): Vodiv's column is magenta, the
# background tile has a dark stripe down its left edge, the floor is green, every other
# cell a shade of teal. None of them is white, grey or the caption's brown.
VODIV = (255, 0, 255)
BACKGROUND = (40, 60, 120)
STRIPE = (10, 10, 30)
FLOOR = (90, 150, 90)
CAPTION = (128, 96, 71)      # the help text's colour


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
