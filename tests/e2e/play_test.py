"""play_test.py — Vodiv walks in the real window and the view follows him.

The test's own room (e2e.make_level: an open floor) and sprite sheet (e2e.make_sheet:
Vodiv magenta, the background tile with a dark stripe at its left edge) let the pictures
say where Vodiv is and where the room is. Holding Right, Vodiv first walks across the
window (the view stays put while he is left of level x 192), then stays at window x 384
while the room slides under him: the stripes move, he does not, and no seam of a
neighbouring sheet cell shows between the tiles.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

FOLLOW_X = 384        # window x of Vodiv's left edge while the view follows him
STRIPE_ROW = 40       # a window row that shows only background tiles
SKY = (0, 0, 640, 128)  # window area above the help text that shows only background tiles
# Any other cell of the test's sheet: the floor and the teal cells around the background
# cell. Drawn between whole pixels, tile edges would show them as thin seams.
OTHER_CELLS = [e2e.near(e2e.FLOOR, 8), ((0, 100, 100), (8, 255, 180))]


def stripe_phase(img):
    """Window x, modulo one 64-pixel tile, at which the background stripes begin."""
    xs = set(img.columns(e2e.near(e2e.STRIPE, 8), STRIPE_ROW))
    starts = sorted(x for x in xs if x - 1 not in xs)
    return starts[0] % 64 if starts else None


def main():
    args = e2e.parse_args()
    e2e.require_real_window_tools()
    checks = e2e.Checks()
    workdir = e2e.prepare_workdir(args, "play")
    with e2e.Xvfb(os.path.join(workdir, "xvfb.log")) as x, e2e.Game(args, x, workdir) as game:
        try:
            game.skip_title()
            # Vodiv falls from the room's top-left corner to the floor, and the view follows
            # him down by fractions of a pixel. Pictures are taken as fast as possible and
            # read afterwards, so that many frames of the fall are seen.
            falling, until = [], game.now() + 1.2
            while game.now() < until:
                falling.append(game.shot()[0])
            fall_seams = [img.count(OTHER_CELLS[1]) for img in falling if e2e.is_play(img)]
            start, _ = game.wait_for(e2e.standing_at_start, 3.0, "Vodiv standing at the start")
            start.save_png(os.path.join(workdir, "start.png"))
            checks.check(stripe_phase(start) == 0,
                         "before he moves the view shows the room from its left edge")

            game.key_down("Right")
            samples, seams = [], 0
            until = game.now() + 2.0
            while game.now() < until:
                img, t = game.shot()
                samples.append((t, e2e.vodiv_box(img), stripe_phase(img)))
                seam = sum(img.count(c, SKY) for c in OTHER_CELLS)
                if seam and not seams:
                    img.save_png(os.path.join(workdir, "seams.png"))
                seams += seam
            game.key_up("Right")
            img.save_png(os.path.join(workdir, "walked.png"))
            print("Vodiv's window x and stripe phase:",
                  " ".join("%d/%s" % (b[0], p) for _, b, p in samples if b))

            checks.check(img.differs(start), "holding Right changes the picture")
            boxes = [b for _, b, _ in samples]
            checks.check(all(b is not None for b in boxes), "Vodiv stays in view while he walks")
            boxes = [b for b in boxes if b is not None]
            checks.check(any(0 < b[0] < FOLLOW_X - 32 for b in boxes),
                         "Vodiv first walks across the window")
            following = [(b, p) for _, b, p in samples if b and b[0] >= FOLLOW_X - 16]
            checks.check(len(following) >= 2 and all(b[0] <= FOLLOW_X + 16 for b, _ in following),
                         "further on he stays at window x %d (%s)"
                         % (FOLLOW_X, sorted({b[0] for b, _ in following})))
            checks.check(len({p for _, p in following}) >= 2,
                         "while he stays there the room slides under him (stripe phases %s)"
                         % sorted({p for _, p in following}, key=str))
            checks.check(len(fall_seams) >= 5 and not any(fall_seams),
                         "the view follows his fall without seams between the tiles "
                         "(%d of %d pictures show stray pixels)"
                         % (sum(1 for n in fall_seams if n), len(fall_seams)))
            checks.check(seams == 0, "the view follows his walk without seams between the tiles "
                         "(%d stray pixels)" % seams)
        except RuntimeError as e:
            checks.check(False, str(e))
        game.close_and_expect_0(checks)
    checks.finish()


if __name__ == "__main__":
    main()
