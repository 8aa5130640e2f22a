"""The two builds, behind one face: installed in a folder, started, and seen to fail."""

import os
import re
import shutil
import subprocess
from contextlib import contextmanager
from pathlib import Path, PureWindowsPath

from desktop import PATIENCE, WINDOW_SIZE, end, wait_for
from PIL import Image

ROOT = Path(__file__).resolve().parents[2]


class LinuxProgram:
    executable = ROOT / "build/linux/Velunar"

    def __init__(self, desktop, drive_root):
        """Installs the program in `drive_root`, which to Windows is the root of a drive."""
        self.desktop = desktop
        self.drive_root = drive_root
        self.process = None
        self.install(drive_root)

    def install(self, folder):
        folder.mkdir(exist_ok=True)
        self.path = Path(shutil.copy(self.executable, folder))
        self.region_file = Path(shutil.copy(self.executable.with_name("Vesk.dat"), folder))

    @classmethod
    @contextmanager
    def prepared(cls, desktop):
        """Holds whatever the build needs on `desktop` in order to run."""
        yield

    def command(self):
        return [self.path]

    def start(self):
        self.process = subprocess.Popen(
            self.command(),
            cwd="/",
            env=self.desktop.environment,
            stderr=subprocess.PIPE,
            text=True,
            start_new_session=True,
        )

    def processor_seconds(self):
        fields = Path(f"/proc/{self.process.pid}/stat").read_text().rpartition(")")[2].split()
        user, system = map(int, fields[11:13])
        return (user + system) / os.sysconf("SC_CLK_TCK")

    def status(self):
        return self.process.wait(PATIENCE)

    def failure(self):
        """Sees the program out, and returns the one message that it gave."""
        assert self.status() == 1
        (message,) = self.process.stderr.read().splitlines()
        return message

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process:
            end(self.process)
            wait_for("the window to go", lambda: not self.desktop.windows())


def as_wine_10_shows(outline):
    """Wine 10 misplaces each run of a region that begins and ends within one aligned group of
    eight columns: in its stead it shows the rest of that group. Wine 8 is exact."""
    shown = Image.new("1", outline.size)
    for y in range(outline.height):
        row = outline.crop((0, y, outline.width, y + 1)).convert("L").tobytes()
        for run in re.finditer(rb"\xff+", row):
            left, right = run.span()
            group_end = left // 8 * 8 + 8
            if right <= group_end:
                left, right = right, group_end
            shown.paste(255, (left, y, right, y + 1))
    return shown


class WindowsProgram(LinuxProgram):
    executable = ROOT / "build/windows/Velunar.exe"
    prefix = ROOT / "build/wine"

    @classmethod
    @contextmanager
    def prepared(cls, desktop):
        desktop.shape_quirk = as_wine_10_shows
        desktop.environment.update(
            WINEPREFIX=str(cls.prefix),
            WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=",  # No downloads, no menus.
            WINEDEBUG="-all,trace+msgbox",  # Echoes the text of each message box.
        )

        def run(*command, check=True):
            subprocess.run(command, env=desktop.environment, check=check, timeout=10 * PATIENCE)

        try:
            cls.prefix.mkdir(exist_ok=True)
            run("wineserver", "--persistent")
            run("wine", "wineboot")
            yield
        finally:
            run("wineserver", "--kill", check=False)
            run("wineserver", "--wait")

    def command(self):
        drive = self.prefix / "dosdevices/v:"
        drive.unlink(missing_ok=True)
        drive.symlink_to(self.drive_root)
        return ["wine", PureWindowsPath("V:/", self.path.relative_to(self.drive_root))]

    def failure(self):
        desktop = self.desktop

        def boxes():
            return [window for window in desktop.windows() if desktop.size(window) != WINDOW_SIZE]

        (box,) = wait_for("the message box", boxes)
        desktop.wait_until_active(box)
        assert "_NET_WM_STATE_ABOVE" not in desktop.states(desktop.window())
        desktop.press("Return")
        return super().failure()
