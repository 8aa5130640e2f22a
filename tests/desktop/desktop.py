"""A private X desktop, and the eyes and hands of someone sitting in front of it."""

import os
import signal
import subprocess
import tempfile
import time
from contextlib import ExitStack, suppress

import Xlib.ext
from PIL import Image
from Xlib import XK, X, Xutil
from Xlib.display import Display
from Xlib.error import BadDrawable, BadWindow
from Xlib.ext import xtest
from Xlib.protocol.event import ClientMessage

# Xlib numbers the events of extensions once for all servers, and trips when two servers differ.
Xlib.ext.__extensions__ = [("XTEST", "xtest")]

PATIENCE = 60  # Seconds. Only a failing test waits this long.
BACKDROP = (40, 70, 110)
WINDOW_SIZE = (461, 454)

MANAGERS = {
    "openbox": ["openbox"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"],
    "metacity": ["dbus-run-session", "--", "metacity", "--no-composite"],
    "icewm": ["icewm"],
    "none": None,
}


def wait_for(what, condition):
    """Returns the first true result of `condition`."""
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        with suppress(BadWindow, BadDrawable):  # Windows come and go while they are looked at.
            if result := condition():
                return result
        time.sleep(0.02)
    raise AssertionError(f"Gave up waiting for {what}")


def end(process):
    """Ends `process`, which leads a session of its own, and whatever it started."""
    with suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Desktop(ExitStack):
    """An X server, a window manager, and one ordinary window as a backdrop."""

    def __init__(self, manager="none", screen="1024x768x24", server_options=()):
        super().__init__()
        self.shape_quirk = lambda outline: outline  # How else a right outline may come to look.
        home = self.enter_context(tempfile.TemporaryDirectory(ignore_cleanup_errors=True))
        self.environment = {
            "PATH": os.environ["PATH"],
            "HOME": home,
            "LANG": "C.UTF-8",
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "1",
        }
        try:
            self._start_server(screen, server_options)
            self.start_manager(manager)
            self._open_backdrop()
        except BaseException:
            self.close()
            raise

    def _start_server(self, screen, options):
        command = ["Xvfb", "-displayfd", "1", "-noreset", "-screen", "0", screen, *options]
        server = self._spawn(command, stdout=subprocess.PIPE)
        self.environment["DISPLAY"] = f":{int(server.stdout.readline())}"
        self.x = Display(self.environment["DISPLAY"])
        self.callback(self.x.close)
        self.root = self.x.screen().root

    def start_manager(self, manager):
        self.managed = MANAGERS[manager] is not None
        if self.managed:
            self._spawn(MANAGERS[manager], stdout=subprocess.DEVNULL)
            wait_for(manager, lambda: self.values(self.root, "_NET_SUPPORTING_WM_CHECK"))

    def _open_backdrop(self):
        screen = self.x.screen()
        colour = screen.default_colormap.alloc_color(*(channel * 257 for channel in BACKDROP))
        size = screen.width_in_pixels, screen.height_in_pixels
        self.backdrop = self.root.create_window(
            *(0, 0, size[0] - 40, size[1] - 80, 0, X.CopyFromParent),
            background_pixel=colour.pixel,
            event_mask=X.ButtonPressMask,
        )
        self.backdrop.set_wm_normal_hints(flags=Xutil.USPosition)
        self.backdrop.set_wm_hints(flags=Xutil.InputHint, input=1)

        def mapped():
            self.backdrop.map()  # Again and again: a manager that is starting can miss it.
            return self.backdrop.get_attributes().map_state == X.IsViewable

        wait_for("the backdrop", mapped)

    def _spawn(self, command, **options):
        process = subprocess.Popen(command, env=self.environment, start_new_session=True, **options)
        self.callback(end, process)
        return process

    # Eyes

    def windows(self):
        """The showing windows that are titled Velunar."""
        found, unseen = [], [self.root]
        while unseen:
            window = unseen.pop()
            if window.get_attributes().map_state == X.IsViewable:
                unseen += window.query_tree().children
                if window.get_wm_name() == "Velunar" and window.get_wm_class():
                    found.append(window)
        return found

    def window(self):
        """Waits for the program's own window."""

        def showing():
            return [window for window in self.windows() if self.size(window) == WINDOW_SIZE]

        return wait_for("the window", showing)[0]

    def size(self, window):
        geometry = window.get_geometry()
        return geometry.width, geometry.height

    def frame(self, window):
        """The window with whatever the manager has put around it."""
        parent = window.query_tree().parent
        return window if parent == self.root else self.frame(parent)

    def position(self, window):
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y

    def values(self, window, name):
        found = window.get_full_property(self.x.get_atom(name), X.AnyPropertyType)
        return list(found.value) if found else []

    def states(self, window):
        return {self.x.get_atom_name(atom) for atom in self.values(window, "_NET_WM_STATE")}

    def wait_until_active(self, window):
        def active():
            if self.managed:
                return self.values(self.root, "_NET_ACTIVE_WINDOW")[:1] == [window.id]
            return self.x.get_input_focus().focus == window

        wait_for(f"{window} to be active", active)

    def screenshot(self, position):
        shot = self.root.get_image(*position, *WINDOW_SIZE, X.ZPixmap, 0xFFFFFFFF)
        layout = {24: "BGRX", 16: "BGR;16"}[shot.depth]
        stride = len(shot.data) // WINDOW_SIZE[1]
        return Image.frombytes("RGB", WINDOW_SIZE, shot.data, "raw", layout, stride)

    def events(self):
        """Everything that has happened to the watched windows since the last call."""
        self.x.sync()
        return [self.x.next_event() for _ in range(self.x.pending_events())]

    # Hands

    def click(self, window, at, button=1, release_at=None):
        left, top = self.position(window)
        for action, (x, y) in (X.ButtonPress, at), (X.ButtonRelease, release_at or at):
            self._point_at(left + x, top + y)
            xtest.fake_input(self.x, action, button)
        self.x.sync()

    def click_again(self):
        """Clicks wherever the pointer is, on whatever has come to be there."""
        for action in X.ButtonPress, X.ButtonRelease:
            xtest.fake_input(self.x, action, 1)
        self.x.sync()

    def _point_at(self, x, y):
        def arrived():
            pointer = self.root.query_pointer()
            return (pointer.root_x, pointer.root_y) == (x, y)

        # A manager freezes the pointer while it looks at a click. A button that is worked in
        # that time can take effect at a place where the pointer was earlier.
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        wait_for("the pointer", arrived)

    def press(self, *keys):
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(key)) for key in keys]
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def move(self, window, position):
        window.configure(x=position[0], y=position[1])
        wait_for("the move", lambda: self.position(window) == position)

    def close_window(self, window):
        if self.managed:
            self.press("Alt_L", "F4")
        else:
            self._tell(window, window, "WM_PROTOCOLS", self.x.get_atom("WM_DELETE_WINDOW"))

    def bring_backdrop_forward(self):
        self.backdrop.configure(stack_mode=X.Above)
        if self.managed:
            as_pager = 2
            self._tell(self.root, self.backdrop, "_NET_ACTIVE_WINDOW", as_pager)
        else:
            self.backdrop.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.wait_until_active(self.backdrop)

    def _tell(self, receiver, window, message, value):
        event = ClientMessage(
            window=window, client_type=self.x.get_atom(message), data=(32, [value, 0, 0, 0, 0])
        )
        receiver.send_event(event, X.SubstructureRedirectMask if receiver == self.root else 0)
        self.x.sync()
