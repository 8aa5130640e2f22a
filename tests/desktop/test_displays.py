"""The Linux build on displays that are unusual, unfit, or taken away."""

import select
import socket
import subprocess

import pytest
from desktop import MANAGERS, PATIENCE, Desktop, wait_for
from PIL import ImageChops
from programs import LinuxProgram
from test_scenarios import CENTRED, ON_ACCEPT, expect_question, outline_of, packed, view


def test_it_is_centred_on_the_primary_monitor(tmp_path):
    with Desktop(screen="2200x900x24") as desktop:
        for monitor in ("side", "1000/260x900/230+0+0"), ("*main", "1200/310x800/200+1000+50"):
            command = ["xrandr", "--setmonitor", *monitor, "none"]
            subprocess.run(command, env=desktop.environment, check=True)
        with LinuxProgram(desktop, tmp_path) as program:
            program.start()
            expect_question(desktop, (1369, 223))


@pytest.mark.parametrize("manager", MANAGERS)
def test_the_drift_ends_even_where_it_leads_off_the_screen(manager, tmp_path):
    with Desktop(manager, screen="640x480x24") as desktop, LinuxProgram(
        desktop, tmp_path
    ) as program:
        program.start()
        window = desktop.window()
        wait_for("the window to be active", lambda: desktop.is_active(window))
        desktop.click(window, ON_ACCEPT)
        assert program.status() == 0


def test_a_modest_server_is_enough(tmp_path):
    expected = view("LetteredHeart", "RefuseGlyphLarge", "AcceptGlyphSmall")

    def close_enough():
        difference = ImageChops.difference(desktop.screenshot(CENTRED), expected)
        return all(most <= 9 for _, most in difference.getextrema())  # One step in five bits.

    with Desktop(screen="1024x768x16", server_options=["-extension", "RANDR"]) as desktop:
        with LinuxProgram(desktop, tmp_path) as program:
            program.start()
            wait_for("the heart in 16-bit colour", close_enough)


def test_an_outline_of_more_rectangles_than_fit_into_a_request(tmp_path):
    records = [(x, x + 1, y, y + 1) for y in range(150) for x in range(y % 2, 461, 2)]
    with Desktop() as desktop, LinuxProgram(desktop, tmp_path) as program:
        program.region_file.write_bytes(packed(records))
        program.start()
        expect_question(desktop, outline=outline_of(records))


def test_no_display_is_reported(tmp_path):
    with Desktop() as desktop, LinuxProgram(desktop, tmp_path) as program:
        del desktop.environment["DISPLAY"]
        program.start()
        assert program.failure() == "Velunar: Cannot open the display: DISPLAY is not set"


def test_no_shape_extension_is_reported(tmp_path):
    """No server can be started without it, so a go-between misspells the program's question."""
    with Desktop() as desktop, LinuxProgram(desktop, tmp_path) as program:
        with socket.create_server(("127.0.0.1", 0)) as door, socket.socket(
            socket.AF_UNIX
        ) as server:
            server.connect(f"/tmp/.X11-unix/X{desktop.environment['DISPLAY'][1:]}")
            desktop.environment["DISPLAY"] = f"127.0.0.1:{door.getsockname()[1] - 6000}"
            program.start()
            door.settimeout(PATIENCE)
            with door.accept()[0] as client:
                other = {client: server, server: client}
                while data := (ready := select.select(other, [], [], PATIENCE)[0][0]).recv(65536):
                    other[ready].sendall(data.replace(b"SHAPE", b"SHAPY"))
        assert "has no SHAPE extension" in program.failure()


def test_a_lost_connection_is_reported(tmp_path):
    with Desktop() as desktop, LinuxProgram(desktop, tmp_path) as program:
        program.start()
        expect_question(desktop).kill_client()
        desktop.x.sync()
        assert program.failure() == "Velunar: The connection to the display was lost"
