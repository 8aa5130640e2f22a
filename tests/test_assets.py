"""Holds the committed pictures and the outline to what the window's layout relies on."""

import struct
from pathlib import Path

import pytest
from PIL import Image

ASSETS = Path(__file__).resolve().parent.parent / "assets"

BODY = (240, 0, 0)
WHITE = (255, 255, 255)
GREEN = (0, 255, 0)
GLOSS = (255, 72, 72)
GLOSS_CORE = (255, 128, 128)
BLACK = (0, 0, 0)
BLUE = (0, 0, 255)
RED = (255, 0, 0)
GREY = (128, 128, 128)


def pixels(name):
    """The picture as a mapping from (column, row) to colour."""
    with Image.open(ASSETS / f"{name}.bmp") as image:
        return {(i % image.width, i // image.width): c for i, c in enumerate(image.getdata())}


def area(left, top, right, bottom):
    return {(x, y) for x in range(left, right + 1) for y in range(top, bottom + 1)}


def extent(points):
    xs, ys = zip(*points)
    return min(xs), min(ys), max(xs), max(ys)


PLAIN = pixels("PlainHeart")
LETTERED = pixels("LetteredHeart")
HEART = {point for point, colour in PLAIN.items() if colour != GREEN}
LETTERING = {point for point in HEART if LETTERED[point] != PLAIN[point]}


@pytest.mark.parametrize(
    "name, size, ground, drawn, inks",
    [
        ("LetteredHeart", (320, 320), WHITE, (6, 5, 309, 312), {BODY, BLACK, BLUE, RED}),
        ("PlainHeart", (320, 320), GREEN, (6, 5, 309, 312), {BODY, GLOSS, GLOSS_CORE}),
        ("RefuseGlyphLarge", (74, 58), BODY, (3, 4, 67, 54), {GREY}),
        ("RefuseGlyphSmall", (74, 58), BODY, (11, 9, 59, 46), {GREY}),
        ("AcceptGlyphLarge", (108, 100), BODY, (4, 3, 103, 94), {RED, BLUE}),
        ("AcceptGlyphSmall", (108, 100), BODY, (20, 13, 85, 75), {RED}),
    ],
)
def test_format_ground_and_extent(name, size, ground, drawn, inks):
    header = struct.unpack_from("<18x2i2xHI4x2i", (ASSETS / f"{name}.bmp").read_bytes())
    bits, compression, dots_per_metre = 24, 0, 3780
    assert header == (*size, bits, compression, dots_per_metre, dots_per_metre)
    picture = pixels(name)
    assert extent(point for point, colour in picture.items() if colour != ground) == drawn
    assert inks <= set(picture.values())


def test_the_hearts_landmarks():
    assert min(y for x, y in HEART if x < 159) == 10
    assert min(y for x, y in HEART if x == 159) == 37
    assert extent(HEART & area(0, 103, 319, 103)) == (6, 103, 309, 103)
    assert HEART & area(0, 312, 319, 312) == {(162, 312)}


def test_both_pictures_show_one_heart_with_a_hard_and_unlettered_edge():
    assert {LETTERED[point] for point in PLAIN.keys() - HEART} == {WHITE}
    rim = {(x, y) for x, y in HEART if not area(x - 1, y - 1, x + 1, y + 1) <= HEART}
    assert {picture[point] for picture in (PLAIN, LETTERED) for point in rim} == {BODY}


def test_the_highlights():
    gloss = {point for point in HEART if PLAIN[point] != BODY}
    for box in (31, 31, 98, 129), (41, 130, 69, 188), (199, 21, 248, 59):
        highlight = gloss & area(*box)
        assert extent(highlight) == box
        assert {GLOSS, GLOSS_CORE} <= {PLAIN[point] for point in highlight}
        gloss -= highlight
    assert not gloss


def test_the_lettering_stands_in_two_columns():
    assert extent((x, y) for x, y in LETTERING if x < 160)[::2] == (56, 129)
    assert extent((x, y) for x, y in LETTERING if x >= 160)[::2] == (217, 304)
    assert extent(LETTERING)[1::2] == (35, 229)


def test_only_the_top_of_the_large_accept_glyph_is_blue():
    def bluish(name):
        return [point for point, (_, green, blue) in pixels(name).items() if blue > green]

    assert extent(bluish("AcceptGlyphLarge")) == (45, 3, 89, 32)
    assert not bluish("AcceptGlyphSmall")


def test_the_buttons_stand_on_plain_red():
    under = area(126, 51, 199, 108) | area(132, 123, 239, 222)
    assert {point for point in under if LETTERED[point] != BODY} == set()


def test_the_outline_is_exactly_the_heart():
    records = struct.iter_unpack("<4h", (ASSETS / "Vesk.dat").read_bytes())
    assert set().union(*(area(x1, y1, x2 - 1, y2 - 1) for x1, x2, y1, y2 in records)) == HEART
