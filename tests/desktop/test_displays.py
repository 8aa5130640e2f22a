"""The Linux build on displays that are unusual, unfit, or taken away."""

import select
import socket
import subprocess

import pytest
from desktop import MANAGERS, PATIENCE, Desktop, wait_for
from PIL import ImageChops
from test_scenarios import (
    CENTRED,
    ON_ACCEPT,
    expect_pulse,
    expect_question,
    outline_of,
    packed,
    view,
)


@pytest.fixture
def desktop(request):
    """A desktop for this test alone, which may therefore choose it and spoil it."""
    with Desktop(**getattr(request, "param", {})) as desktop:
        yield desktop


def on(*desktops):
    return pytest.mark.parametrize("desktop", desktops, indirect=True, ids=str)


@on({"screen": "2200x900x24"})
def test_it_is_centred_on_the_primary_monitor(desktop, program):
    for monitor in ("side", "1000/260x900/230+0+0"), ("*main", "1200/310x800/200+1000+50"):
        command = ["xrandr", "--setmonitor", *monitor, "none"]
        subprocess.run(command, env=desktop.environment, check=True)
    program.start()
    expect_question(desktop, (1369, 223))


@on(*({"manager": manager, "screen": "640x480x24"} for manager in MANAGERS))
def test_the_drift_ends_even_where_it_leads_off_the_screen(desktop, program):
    program.start()
    window = desktop.window()
    desktop.wait_until_active(window)
    desktop.click(window, ON_ACCEPT)
    assert program.status() == 0


@pytest.mark.parametrize("manager", [manager for manager in MANAGERS if MANAGERS[manager]])
def test_it_stays_above_when_the_manager_starts_later(desktop, program, manager):
    program.start()
    window = expect_question(desktop)
    desktop.start_manager(manager)
    clients = {window.id, desktop.backdrop.id}
    wait_for("both", lambda: clients <= set(desktop.values(desktop.root, "_NET_CLIENT_LIST")))
    desktop.bring_backdrop_forward()
    expect_pulse(desktop)


@on({"screen": "1024x768x16", "server_options": ["-extension", "RANDR"]})
def test_a_modest_server_is_enough(desktop, program):
    expected = view("LetteredHeart", "RefuseGlyphLarge", "AcceptGlyphSmall")

    def close_enough():
        difference = ImageChops.difference(desktop.screenshot(CENTRED), expected)
        return all(most <= 9 for _, most in difference.getextrema())  # One step in five bits.

    program.start()
    wait_for("the heart in 16-bit colour", close_enough)


def test_an_outline_of_more_rectangles_than_fit_into_a_request(desktop, program):
    records = [(x, x + 1, y, y + 1) for y in range(150) for x in range(y % 2, 461, 2)]
    program.region_file.write_bytes(packed(records))
    program.start()
    expect_question(desktop, outline=outline_of(records))


def test_no_display_is_reported(desktop, program):
    del desktop.environment["DISPLAY"]
    program.start()
    assert program.failure() == "Velunar: Cannot open the display: DISPLAY is not set"


def test_no_shape_extension_is_reported(desktop, program):
    """No server can be started without it, so a go-between misspells the program's question."""
    with socket.create_server(("127.0.0.1", 0)) as door, socket.socket(socket.AF_UNIX) as server:
        server.connect(f"/tmp/.X11-unix/X{desktop.environment['DISPLAY'][1:]}")
        desktop.environment["DISPLAY"] = f"127.0.0.1:{door.getsockname()[1] - 6000}"
        program.start()
        door.settimeout(PATIENCE)
        with door.accept()[0] as client:
            other = {client: server, server: client}
            while data := (ready := select.select(other, [], [], PATIENCE)[0][0]).recv(65536):
                other[ready].sendall(data.replace(b"SHAPE", b"SHAPY"))
    assert "has no SHAPE extension" in program.failure()


def test_a_lost_connection_is_reported(desktop, program):
    program.start()
    expect_question(desktop).kill_client()
    desktop.x.sync()
    assert program.failure() == "Velunar: The connection to the display was lost"
