#!/usr/bin/python3
"""Draws the six pictures and the heart's outline into assets/.

Needs Debian's python3-cairo, python3-pil, fontconfig and fonts-kaushanscript.

Every shape is sketched at a handy size and then fitted into a box of pixels, so the sketches
decide how things look and the boxes decide where they are. A box is (first column, first row,
last column, last row), all included.
"""

import math
import re
import struct
import subprocess
import sys
from pathlib import Path

import cairo
from PIL import Image

ASSETS = Path(__file__).resolve().parent.parent / "assets"
FONT = "Kaushan Script"

BODY = (240, 0, 0)
GLOSS = (255, 72, 72)
GLOSS_CORE = (255, 128, 128)
WHITE = (255, 255, 255)
GREEN = (0, 255, 0)
BLACK = (0, 0, 0)
BLUE = (0, 0, 255)
RED = (255, 0, 0)
GREY = (128, 128, 128)

HEART_SIZE = (320, 320)
REFUSE_SIZE = (74, 58)
ACCEPT_SIZE = (108, 100)

# The width of the pale edge around the lettering, in pixels.
EDGE = 3.2
SMALL_EDGE = 2.6


# A shape is a list of closed contours, and a contour is a list of (x, y) points.


def sketch(draw):
    """The shape that `draw` traces on a cairo context."""
    pen = cairo.Context(cairo.RecordingSurface(cairo.CONTENT_ALPHA, None))
    pen.set_tolerance(0.01)
    draw(pen)
    shape = []
    for kind, point in pen.copy_path_flat():
        if kind == cairo.PATH_MOVE_TO:
            shape.append([point])
        elif kind == cairo.PATH_LINE_TO:
            shape[-1].append(point)
    return [contour for contour in shape if len(contour) > 2]


def transformed(shape, matrix):
    return [[matrix.transform_point(*point) for point in contour] for contour in shape]


def fitted(shape, box, margin=0.0):
    """`shape`, stretched until it is `margin` away from each side of `box`."""
    xs, ys = zip(*(point for contour in shape for point in contour))
    left, top, right, bottom = box
    across = (right + 1 - left - 2 * margin) / (max(xs) - min(xs))
    down = (bottom + 1 - top - 2 * margin) / (max(ys) - min(ys))
    x0 = left + margin - across * min(xs)
    y0 = top + margin - down * min(ys)
    return transformed(shape, cairo.Matrix(xx=across, yy=down, x0=x0, y0=y0))


def word(text, lean=0.0, rise=0.08, spacing=0):
    """`text`, leaning back by `lean` on a baseline that climbs by `rise`; both are slopes."""

    def draw(pen):
        options = cairo.FontOptions()
        options.set_hint_style(cairo.HINT_STYLE_NONE)
        options.set_hint_metrics(cairo.HINT_METRICS_OFF)
        pen.set_font_options(options)
        pen.select_font_face(FONT)
        pen.set_font_size(100)
        for letter in text:
            pen.text_path(letter)
            pen.rel_move_to(spacing, 0)

    return transformed(sketch(draw), cairo.Matrix(xy=lean, yx=-rise))


def brush(spine, first, middle, last):
    """A round-ended stroke along a Bezier curve, with the given radii along the way."""
    steps = 100
    dabs = []
    for step in range(steps + 1):
        t = step / steps
        s = 1 - t
        weights = (s**3, 3 * s * s * t, 3 * s * t * t, t**3)
        x, y = (sum(w * c for w, c in zip(weights, axis)) for axis in zip(*spine))
        radius = first * s * (s - t) + middle * 4 * s * t + last * t * (t - s)
        if radius > 0:
            dabs += sketch(lambda pen: pen.arc(x, y, radius, 0, math.tau))
    return dabs


def heart(pen):
    pen.move_to(159.5, 38)
    pen.curve_to(143, 20, 118, 10, 91, 10)
    pen.curve_to(40, 10, 6, 49, 6, 103.5)
    pen.curve_to(6, 196, 74, 258, 162.5, 313.05)
    pen.curve_to(250, 257, 310, 203, 310, 103.5)
    pen.curve_to(310, 41, 281, 5, 230, 5)
    pen.curve_to(200, 5, 175, 17, 159.5, 38)


def tilted_heart(angle):
    return transformed(sketch(heart), cairo.Matrix.init_rotate(angle))


class Canvas:
    def __init__(self, size, ground):
        self.size = size
        self.surface = cairo.ImageSurface(cairo.FORMAT_RGB24, *size)
        self.pen = cairo.Context(self.surface)
        self.pen.set_line_join(cairo.LINE_JOIN_ROUND)
        self.pen.set_source_rgb(*(channel / 255 for channel in ground))
        self.pen.paint()

    def fill(self, shape, colour, swell=0.0, smooth=True):
        """Fills `shape`, grown by `swell` pixels all round."""
        pen = self.pen
        pen.set_antialias(cairo.ANTIALIAS_GOOD if smooth else cairo.ANTIALIAS_NONE)
        pen.set_source_rgb(*(channel / 255 for channel in colour))
        for contour in shape:
            pen.new_sub_path()
            for point in contour:
                pen.line_to(*point)
            pen.close_path()
        pen.set_line_width(2 * swell)
        pen.stroke_preserve()
        pen.fill()

    def ink(self, shape, colour, edge):
        """Fills `shape`, and around it an `edge` that fades from `colour` to nearly white."""
        for reach, paleness in ((1.0, 0.97), (0.38, 0.85), (0.2, 0.5), (0.08, 0.0)):
            tint = [channel + (255 - channel) * paleness for channel in colour]
            self.fill(shape, tint, swell=reach * edge)

    def write(self, shape, box, colour, edge=EDGE):
        """Inks `shape` so that, edge included, it just fills `box`."""
        self.ink(fitted(shape, box, edge), colour, edge)

    def image(self):
        return Image.frombytes("RGB", self.size, bytes(self.surface.get_data()), "raw", "BGRX")


def draw_heart(ground):
    canvas = Canvas(HEART_SIZE, ground)
    canvas.fill(sketch(heart), BODY, smooth=False)
    for box, spine, radii in (
        ((31, 31, 98, 129), ((96, 33), (52, 31), (28, 72), (39, 128)), (2.5, 8, 1)),
        ((41, 130, 69, 188), ((44, 133), (47, 152), (55, 171), (68, 187)), (2, 5, 1)),
        ((199, 21, 248, 59), ((205.5, 58), (196, 33), (219, 20), (247, 23)), (0.5, 6, 1.6)),
    ):
        gloss = brush(spine, *radii)
        core = brush(spine, *(radius - 3 for radius in radii))
        both = fitted(gloss + core, box)
        canvas.fill(both[: len(gloss)], GLOSS)
        canvas.fill(both[len(gloss) :], GLOSS_CORE)
    return canvas


def draw_lettered_heart():
    # One colour to a column leads the eye down the columns instead of across them.
    canvas = draw_heart(WHITE)
    for shape, box, colour in (
        (word("Why", lean=0.1), (56, 50, 125, 109), BLACK),
        (word("do"), (77, 120, 129, 165), BLACK),
        (word("you"), (66, 183, 129, 229), BLACK),
        (word("with", lean=0.24), (217, 35, 292, 96), BLUE),
        (word("me"), (243, 105, 304, 147), BLUE),
        (word("?"), (244, 159, 277, 205), RED),
    ):
        canvas.write(shape, box, colour)
    return canvas


def draw_refuse_glyph(box, edge):
    canvas = Canvas(REFUSE_SIZE, BODY)
    canvas.write(word("NOT", lean=0.1, spacing=3), box, GREY, edge)
    return canvas


def draw_accept_glyph(box, edge, hearts_colour):
    """The title, underlined, with two little hearts rising from it."""
    hearts = fitted(tilted_heart(-0.25), (45, 7, 70, 32), EDGE)
    hearts += fitted(tilted_heart(0.35), (71, 3, 89, 21), EDGE)
    underline = brush(((14, 91), (40, 81), (70, 77), (96, 78)), 1.6, 1.6, 0.3)
    title = fitted(word("Velunar", lean=0.1, rise=0.1, spacing=2), (4, 30, 103, 80), EDGE)
    title += fitted(underline, (14, 76, 98, 94), EDGE)

    both = fitted(title + hearts, box, edge)
    canvas = Canvas(ACCEPT_SIZE, BODY)
    canvas.ink(both[: len(title)], RED, edge)
    canvas.ink(both[len(title) :], hearts_colour, edge)
    return canvas


def outline():
    """One region record for each unbroken run of heart pixels in a row."""
    canvas = Canvas(HEART_SIZE, BLACK)
    canvas.fill(sketch(heart), WHITE, smooth=False)
    pixels = canvas.image().convert("L").tobytes()
    width, height = HEART_SIZE
    return b"".join(
        struct.pack("<4h", run.start(), run.end(), y, y + 1)
        for y in range(height)
        for run in re.finditer(b"\xff+", pixels[y * width : (y + 1) * width])
    )


def main():
    # Cairo would quietly draw with some other font.
    if not subprocess.check_output(["fc-list", FONT]):
        sys.exit(f"The font {FONT} is not installed.")

    for name, canvas in {
        "LetteredHeart": draw_lettered_heart(),
        "PlainHeart": draw_heart(GREEN),
        "RefuseGlyphLarge": draw_refuse_glyph((3, 4, 67, 54), EDGE),
        "RefuseGlyphSmall": draw_refuse_glyph((11, 9, 59, 46), SMALL_EDGE),
        "AcceptGlyphLarge": draw_accept_glyph((4, 3, 103, 94), EDGE, BLUE),
        "AcceptGlyphSmall": draw_accept_glyph((20, 13, 85, 75), SMALL_EDGE, RED),
    }.items():
        canvas.image().save(ASSETS / f"{name}.bmp", dpi=(96, 96))
    (ASSETS / "Vesk.dat").write_bytes(outline())


if __name__ == "__main__":
    main()
