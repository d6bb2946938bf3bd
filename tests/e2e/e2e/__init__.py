"""e2e — the harness shared by the real-window tests (python3 standard library only).

Each test starts an X server of its own (xserver.Xvfb), runs the real `quillibrant` in a
working directory of its own that holds a copy of the assets (workdir.prepare_workdir),
records everything the game plays through OpenAL Soft's wave output (sound.Recording),
logs every shown frame through the frame tap, drives the game with xdotool and the X
helper (game.Game) and reads pictures the way a player sees them (pictures). Everything
it starts it stops again, also when a check throws.
"""
from .checks import SKIP, Checks, parse_args, require_real_window_tools, run_case  # noqa: F401
from .game import HEIGHT, TITLE, WIDTH, Game  # noqa: F401
from .pictures import (BACKGROUND, CAPTION, FLOOR, STRIPE, VODIV, WHITISH, Image,  # noqa: F401
                       is_play, near, png_size, screen_kind, standing_at_start, text_box,
                       vodiv_box, write_png)
from .sound import AUDIBLE_RMS, SILENT_PEAK, Recording  # noqa: F401
from .workdir import (ASSET_FILES, FALLBACK_FONTS, SOUND_FILES, make_level,  # noqa: F401
                      make_sheet, make_tone, prepare_workdir)
from .xserver import Xvfb  # noqa: F401
