#!/usr/bin/env python3
"""Desktop tests of the notification-area icon, on a private X display.

Each run starts its own Xvfb (it picks a free display itself, so runs in parallel never collide),
the iconify stub in the place of a window manager (or, for the scenarios that need one, openbox
itself), and, unless --no-tray is given, `trayer` as the notification area. Then it either runs a test program on that display (--run) or plays one
scenario against the real program (--scenario) with `xdotool` as the operator's hands.
"""

import argparse
import ctypes
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_session import TIMEOUT, Failure, end_all, start_xvfb, wait_until  # noqa: E402

MAIN_TITLE = "Ведара"
WINDOW_CLASS = "TForm1"
DOUBLE_CLICK_INTERVAL = 0.6  # Qt's default is 400 ms


def run(*args):
    result = subprocess.run(args, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else ""


class Desktop:
    """A private X display with the stand-in window manager and, optionally, a tray host."""

    def __init__(self, workdir, stub, with_tray, window_manager="stub"):
        self.processes = []
        self.xvfb, display = start_xvfb()
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=workdir, XDG_CONFIG_HOME=workdir,
                        KV_TRAY_HOST="1" if with_tray else "0")
        # Without a session bus Qt embeds its icon the X11 way, into the tray host below. Nor is it
        # a Wayland session's desktop, whatever the caller's session is.
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        os.environ.update(DISPLAY=self.env["DISPLAY"])
        os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XGetSelectionOwner.restype = ctypes.c_ulong
        self.display = wait_until("the X display", lambda: self.x11.XOpenDisplay(None))

        if window_manager == "openbox":
            self.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL)
            wait_until("openbox", lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        else:
            stub_process = self.spawn([stub], stdout=subprocess.PIPE)
            if stub_process.stdout.readline().strip() != b"ready":
                raise Failure("the iconify stub did not start")
        self.tray = None
        if with_tray:
            self.start_tray()

    def start_tray(self):
        self.tray = self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                "--height", "32", "--transparent", "false"])
        wait_until("the tray host", self.tray_host_present)

    def stop_tray(self):
        self.tray.terminate()
        self.tray.wait(timeout=5)
        wait_until("the tray host gone", lambda: not self.tray_host_present())

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def tray_host_present(self):
        selection = self.x11.XInternAtom(self.display, b"_NET_SYSTEM_TRAY_S0", 0)
        return self.x11.XGetSelectionOwner(self.display, selection) != 0

    def close(self):
        end_all([self.xvfb] + self.processes)


class Program:
    """The running program as the operator sees it: its main window and its tray icon."""

    def __init__(self, desktop, executable, sample_dir, workdir):
        config = os.path.join(workdir, "engine.ini")
        with open(config, "w", encoding="utf-8") as ini:
            ini.write(f"[STANDARD1]\npath={sample_dir}\n")
        desktop.env["KVARSEL_ENGINE_CONFIG"] = config
        self.desktop = desktop
        self.executable = executable
        self.process = desktop.spawn([executable])
        self.last_click = 0.0
        self.window = wait_until("the main window", self.find_main_window)
        wait_until("the main window on screen", lambda: self.map_state() == "IsViewable")

    def find_main_window(self):
        ids = run("xdotool", "search", "--name", f"^{MAIN_TITLE}$").split()
        return ids[0] if ids else None

    def map_state(self):
        match = re.search(r"Map State: (\w+)", run("xwininfo", "-id", self.window))
        return match.group(1) if match else None

    def wm_state(self):
        match = re.search(r"window state: (\w+)", run("xprop", "-id", self.window, "WM_STATE"))
        return match.group(1) if match else "Withdrawn"

    def on_screen(self):
        return self.map_state() == "IsViewable"

    def geometry(self):
        return run("xdotool", "getwindowgeometry", self.window)

    def icon_position(self):
        """The centre of our icon inside the tray host, or None when the host shows no icon of ours."""
        pattern = re.compile(r'\("[^"]*" "' + WINDOW_CLASS + r'"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)')
        for host in run("xdotool", "search", "--class", "trayer").split():
            for line in run("xwininfo", "-tree", "-id", host).splitlines():
                found = pattern.search(line)
                if found:
                    width, height, x, y = map(int, found.groups())
                    return x + width // 2, y + height // 2
        return None

    def click(self, x, y, button, repeat=1):
        # A press soon after the previous one would be taken as the second click of a double-click.
        time.sleep(max(0.0, self.last_click + DOUBLE_CLICK_INTERVAL - time.monotonic()))
        run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(repeat), "--delay", "80", str(button))
        self.last_click = time.monotonic()

    def double_click_icon(self):
        x, y = wait_until("the tray icon", self.icon_position)
        self.click(x, y, 1, repeat=2)

    def popup_windows(self):
        """Our mapped override-redirect windows straight under the root: menus, not the embedded icon."""
        visible = run("xdotool", "search", "--onlyvisible", "--class", WINDOW_CLASS).split()
        return [w for w in visible if "Override Redirect State: yes" in run("xwininfo", "-id", w)
                and "(the root window)" in run("xwininfo", "-children", "-id", w).split("Parent window id:")[1]]

    def choose_from_menu(self, x, y, button, downs):
        """Opens the popup menu with a click at (x, y) and picks the item `downs` arrows down."""
        self.click(x, y, button)
        wait_until("the popup menu", self.popup_windows)
        run("xdotool", "key", *(["Down"] * downs), "Return")
        wait_until("the popup menu to close", lambda: not self.popup_windows())

    def tray_menu(self, item):
        x, y = wait_until("the tray icon", self.icon_position)
        self.choose_from_menu(x, y, 3, MENU_ITEMS[item])

    def window_menu(self, item):
        """The same menu from a right click on the main window's title strip."""
        position = re.search(r"Position: (\d+),(\d+)", self.geometry())
        x, y = int(position.group(1)), int(position.group(2))
        self.choose_from_menu(x + 300, y + 8, 3, MENU_ITEMS[item])

    def minimise(self):
        run("xdotool", "windowminimize", self.window)

    def active(self):
        active = run("xdotool", "getactivewindow").strip()
        return active.isdigit() and int(active) == int(self.window)

    def start_second_copy(self):
        """Starts the program again and returns its exit code."""
        second = self.desktop.spawn([self.executable])
        try:
            return second.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the second start did not end")

    def client_origin(self):
        """The top-left corner of the main window's client area on the screen."""
        info = run("xwininfo", "-id", self.window)
        x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
        y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
        return int(x.group(1)), int(y.group(1))

    def windows_titled(self, title):
        return run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()

    def exit_code(self):
        try:
            return self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")


MENU_ITEMS = {"Восстановить": 1, "Спрятать": 2, "Выход": 3}


def expect(what, condition):
    if not condition:
        raise Failure(what)


def settle_then(what, predicate):
    """Waits for a state that must hold, then makes sure it still holds a little later."""
    wait_until(what, predicate)
    time.sleep(0.5)
    expect(what + " (still)", predicate())


def scenario_minimise_and_double_click(program):
    before = program.geometry()
    program.minimise()
    # Minimised first, then withdrawn by the program: no task-bar button while in the tray.
    wait_until("the window withdrawn to the tray", lambda: program.wm_state() == "Withdrawn")
    program.double_click_icon()
    wait_until("the window back on screen", program.on_screen)
    expect("the window unchanged", program.geometry() == before)


def scenario_hide_then_double_click(program):
    program.tray_menu("Спрятать")
    wait_until("the window hidden", lambda: not program.on_screen())
    program.double_click_icon()
    settle_then("the window still hidden after the double-click", lambda: not program.on_screen())
    program.tray_menu("Восстановить")
    wait_until("the window shown by Восстановить", program.on_screen)


def scenario_exit_while_hidden(program):
    program.tray_menu("Спрятать")
    wait_until("the window hidden", lambda: not program.on_screen())
    program.tray_menu("Выход")
    expect("exit code 0", program.exit_code() == 0)
    expect("the icon gone from the tray", program.icon_position() is None)


def scenario_without_tray_host(program):
    settle_then("no tray icon", lambda: program.icon_position() is None)
    program.minimise()
    wait_until("the window minimised", lambda: program.wm_state() == "Iconic")
    run("xdotool", "windowmap", program.window)
    wait_until("the window back from the task bar", program.on_screen)
    program.window_menu("Спрятать")
    wait_until("Спрятать to minimise", lambda: program.wm_state() == "Iconic")
    run("xdotool", "windowmap", program.window)
    wait_until("the window back from the task bar", program.on_screen)


def scenario_tray_comes_and_goes(program):
    """A notification area started after the program gets its icon, and «Спрятать» hides to it;
    when it goes away, the hidden window comes back on screen."""
    settle_then("no tray icon", lambda: program.icon_position() is None)
    program.desktop.start_tray()
    wait_until("the icon in the tray started later", program.icon_position)
    program.tray_menu("Спрятать")
    wait_until("the window hidden", lambda: not program.on_screen())
    program.desktop.stop_tray()
    wait_until("the window back on screen", program.on_screen)
    program.desktop.start_tray()
    wait_until("the icon in the tray started again", program.icon_position)
    program.minimise()
    wait_until("the window withdrawn to the tray", lambda: program.wm_state() == "Withdrawn")
    program.double_click_icon()
    wait_until("the window back on screen", program.on_screen)


def scenario_second_start_brings_it_back(program):
    """A second start ends at once with 0 and brings the running copy back, raised and focused."""
    program.minimise()
    wait_until("the window withdrawn to the tray", lambda: not program.on_screen())
    expect("the second start ends with 0", program.start_second_copy() == 0)
    wait_until("the minimised window back on screen", program.on_screen)
    wait_until("the window focused", program.active)

    program.tray_menu("Спрятать")
    wait_until("the window hidden", lambda: not program.on_screen())
    expect("the second start ends with 0", program.start_second_copy() == 0)
    wait_until("the hidden window back on screen", program.on_screen)
    wait_until("the window focused", program.active)
    expect("one main window", len(run("xdotool", "search", "--name", f"^{MAIN_TITLE}$").split()) == 1)


SAVE_TITLE = "Сохранить как"


def scenario_save_dialog(program):
    """Under the C locale the save dialog speaks Russian, and listing /proc in it (where reading
    /proc/kmsg blocks) never freezes the program."""
    wait_until("the window focused", program.active)
    run("xdotool", "key", "Tab", "asterisk", "Return")  # every surname
    time.sleep(0.5)
    x, y = program.client_origin()
    program.click(x + 27, y + 10, 1)  # "Файл"
    time.sleep(0.3)
    run("xdotool", "key", "Down", "Return")  # "Сохранение"
    wait_until("the save dialog titled in Russian", lambda: program.windows_titled(SAVE_TITLE))
    expect("no English save dialog", not program.windows_titled("Save As"))

    run("xdotool", "type", "--delay", "40", "/proc/")
    run("xdotool", "key", "Return")
    time.sleep(2)  # the dialog lists /proc
    run("xdotool", "type", "--delay", "40", "kmsg")
    time.sleep(1)
    for _ in range(3):  # the completer's list first, then the dialog
        if not program.windows_titled(SAVE_TITLE):
            break
        run("xdotool", "key", "Escape")
        time.sleep(0.5)
    wait_until("the save dialog closed", lambda: not program.windows_titled(SAVE_TITLE))
    expect("the program still running", program.process.poll() is None)


class Scenario:
    def __init__(self, play, with_tray=True, window_manager="stub", env=None):
        self.play = play
        self.with_tray = with_tray
        self.window_manager = window_manager
        self.env = env or {}


SCENARIOS = {
    "minimise-and-double-click": Scenario(scenario_minimise_and_double_click),
    "hide-then-double-click": Scenario(scenario_hide_then_double_click),
    "exit-while-hidden": Scenario(scenario_exit_while_hidden),
    "without-tray-host": Scenario(scenario_without_tray_host, with_tray=False),
    "tray-comes-and-goes": Scenario(scenario_tray_comes_and_goes, with_tray=False),
    "second-start-brings-it-back": Scenario(scenario_second_start_brings_it_back, window_manager="openbox"),
    "save-dialog": Scenario(scenario_save_dialog, window_manager="openbox",
                            env={"LANG": "C.UTF-8", "LC_ALL": None, "LANGUAGE": None}),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stub", required=True)
    parser.add_argument("--no-tray", action="store_true")
    parser.add_argument("--openbox", action="store_true", help="--run under openbox, not the stub")
    parser.add_argument("--run", nargs=argparse.REMAINDER, help="a test program and its arguments")
    parser.add_argument("--scenario", choices=SCENARIOS)
    parser.add_argument("--app")
    parser.add_argument("--sample")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="kv-desktop-tray-") as workdir:
        os.chmod(workdir, 0o700)
        scenario = SCENARIOS[options.scenario] if options.scenario else Scenario(
            None, not options.no_tray, "openbox" if options.openbox else "stub")
        desktop = Desktop(workdir, options.stub, scenario.with_tray, scenario.window_manager)
        for name, value in scenario.env.items():
            if value is None:
                desktop.env.pop(name, None)
            else:
                desktop.env[name] = value
        try:
            if options.run:
                return subprocess.run(options.run, env=desktop.env).returncode
            program = Program(desktop, options.app, options.sample, workdir)
            scenario.play(program)
            print(f"PASS {options.scenario}")
            return 0
        except Failure as failure:
            print(f"FAIL {options.scenario}: {failure}", file=sys.stderr)
            return 1
        finally:
            desktop.close()


if __name__ == "__main__":
    sys.exit(main())
