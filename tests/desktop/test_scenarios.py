"""A real build on a real desktop, worked with the mouse and judged from outside."""

import struct
import time

from desktop import BACKDROP, WINDOW_SIZE, wait_for
from PIL import Image, ImageChops
from programs import ROOT
from Xlib import X

CENTRED = (281, 157)
ON_REFUSE = (160, 80)
ON_ACCEPT = (180, 170)


def picture(name):
    return Image.open(ROOT / "assets" / f"{name}.bmp")


def packed(records):
    return b"".join(struct.pack("<4h", *record) for record in records)


def outline_of(records):
    mask = Image.new("1", WINDOW_SIZE)
    for x1, x2, y1, y2 in records:
        mask.paste(255, (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
    return mask


HEART = outline_of(struct.iter_unpack("<4h", (ROOT / "assets/Vesk.dat").read_bytes()))
RECTANGLE = Image.new("1", WINDOW_SIZE, 255)


def view(heart, refuse=None, accept=None, outline=HEART):
    """What the screen should show where the window is."""
    window = Image.new("RGB", WINDOW_SIZE, "white")
    window.paste(picture(heart))
    window.paste(picture("PlainHeart"), (324, 3))
    for glyph, origin in (refuse, (126, 51)), (accept, (132, 123)):
        if glyph:
            window.paste(picture(glyph), origin)
    return Image.composite(window, Image.new("RGB", WINDOW_SIZE, BACKDROP), outline)


def expect_view(desktop, locate, *pictures, outline=HEART):
    """Waits for a view at `locate()`: exactly as it should be, or exactly as the quirk has it."""
    misshapen = desktop.shape_quirk(outline)
    exact, quirky = (view(*pictures, outline=shape) for shape in (outline, misshapen))
    # Nothing paints what the quirk shows outside the outline, so that can have any colour.
    unpainted = ImageChops.subtract(misshapen, outline)

    def seen():
        shot = desktop.screenshot(locate())
        return shot == exact or Image.composite(quirky, shot, unpainted) == quirky

    wait_for(pictures, seen)


def expect_question(desktop, position=CENTRED, outline=HEART):
    """Waits until the window stands pulsing at `position`, as it should whenever it appears."""
    window = desktop.window()
    desktop.wait_until_active(window)
    if desktop.managed:
        states = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"}
        wait_for(states, lambda: states <= desktop.states(window))
    expect_pulse(desktop, position, outline)
    assert desktop.size(desktop.frame(window)) == WINDOW_SIZE, "a border or a title bar"
    return window


def expect_pulse(desktop, position=CENTRED, outline=HEART):
    for glyphs in ("RefuseGlyphLarge", "AcceptGlyphSmall"), (
        "RefuseGlyphSmall",
        "AcceptGlyphLarge",
    ):
        expect_view(desktop, lambda: position, "LetteredHeart", *glyphs, outline=outline)


def refuse(desktop, window):
    desktop.click(window, ON_REFUSE)
    wait_for("the window to hide", lambda: not desktop.windows())


def test_it_stays_above_ignores_stray_clicks_and_closes(desktop, program):
    program.install(program.drive_root / "心形 窗口")
    program.start()
    window = expect_question(desktop)

    # On the accept button, where a click that counted could not be undone by waiting.
    for button in 2, 3, 4, 5:
        desktop.click(window, ON_ACCEPT, button)
    desktop.click(window, (160, 260))
    desktop.click(window, ON_ACCEPT, release_at=(-60, -60))
    desktop.click(window, (-60, -60), release_at=ON_ACCEPT)
    desktop.bring_backdrop_forward()
    expect_pulse(desktop)

    # Inside the window's rectangle but outside the heart, a click falls through.
    desktop.events()
    desktop.click(window, (20, 300))
    wait_for("the click", lambda: any(event.type == X.ButtonPress for event in desktop.events()))

    # Not even a window above everything leaves a mark.
    cover = desktop.root.create_window(
        *CENTRED, 300, 300, 0, X.CopyFromParent, background_pixel=0, override_redirect=True
    )
    cover.map()
    cover.destroy()
    expect_pulse(desktop)

    if desktop.managed:
        desktop.click(window, (160, 260))
        desktop.wait_until_active(window)
    desktop.close_window(window)
    assert program.status() == 0


def test_refused_it_returns_as_it_was_wherever_it_was(desktop, program):
    program.start()
    refuse(desktop, expect_question(desktop))
    used = program.processor_seconds()
    desktop.bring_backdrop_forward()
    window = expect_question(desktop)
    assert program.processor_seconds() - used < 1, "busy while it had only to wait"

    desktop.move(window, (90, 70))
    expect_pulse(desktop, (90, 70))
    refuse(desktop, window)
    desktop.bring_backdrop_forward()
    window = expect_question(desktop, (90, 70))

    desktop.click(window, ON_ACCEPT)
    expect_view(desktop, lambda: desktop.position(window), "PlainHeart")
    assert program.status() == 0


def test_accepted_it_drifts_down_and_right_and_ends(desktop, program):
    program.start()
    window = expect_question(desktop)
    window.change_attributes(event_mask=X.StructureNotifyMask)

    def gone():
        # Keeps waking the program, so that its clock and not its sleep sets the pace.
        desktop.click_again()
        return not desktop.windows()

    start = time.monotonic()
    desktop.click(window, ON_ACCEPT)
    wait_for("the end of the drift", gone)
    assert time.monotonic() - start > 1, "six steps take 1.2 s, or longer on a busy machine"
    assert program.status() == 0

    # A manager reports screen positions in events of its own making.
    seen = [
        (event.x, event.y)
        for event in desktop.events()
        if event.type == X.ConfigureNotify and bool(event.send_event) == desktop.managed
    ]
    left, top = CENTRED
    stairs = [(left + 20 * (half // 2), top + 13 * ((half + 1) // 2)) for half in range(13)]
    if desktop.managed:
        # It may merge moves, and the window may be gone before it gets to the last ones.
        assert set(seen) <= set(stairs) and seen == sorted(seen) and len(set(seen)) > 2
    else:
        assert seen == stairs[1:]


def test_any_records_give_their_union(desktop, program):
    records = [(300, -32768, 250, -5), (32767, 400, 32767, 380), (500, 600, 0, 99), (9, 9, 0, 454)]
    records += [(x, x + 1, y, y + 1) for y in range(200, 420) for x in range(y % 7, 461, 7)]
    program.region_file.write_bytes(packed(records) + b"end")
    program.start()
    expect_question(desktop, outline=outline_of(records))


def test_the_executable_alone_is_a_rectangle_and_leaves_an_empty_file(desktop, program):
    program.region_file.unlink()
    program.start()
    expect_question(desktop, outline=RECTANGLE)
    assert program.region_file.read_bytes() == b""


def test_an_unusable_region_file_is_reported(program):
    program.region_file.unlink()
    program.region_file.mkdir()
    program.start()
    assert "Vesk.dat: Is a directory" in program.failure()
