#!/usr/bin/env python3
"""One copy of the program per desktop session, with the real program on real display servers.

Each scenario starts its own servers: Xvfb with openbox for X11, or weston (headless, with
Xwayland) for Wayland, in a private runtime folder, so scenarios run in parallel never meet.

  x11-race, wayland-race   two starts 0 to 20 ms apart, a few times each: one copy stays, the
                           other start ends with 0
  wayland-second-start     a start while a copy runs ends with 0, leaves the copy running, and
                           also does with an activation token from the desktop
  display-argument         the display Qt opens (-display) is the one that counts, not $DISPLAY

With --run instead of a scenario, a test program runs on weston as a Wayland client, with the
compositor's protocol log in $KV_WESTON_LOG.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from desktop_session import Failure, end_all, start_xvfb, wait_until

TIMEOUT = 20.0
DELAYS = (0.0, 0.005, 0.01, 0.02)
ROUNDS = 3


class Servers:
    """The display servers of one scenario and the environment the program starts in."""

    def __init__(self, workdir, sample):
        self.workdir = workdir
        self.processes = []
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(workdir, "engine.ini")
        with open(config, "w", encoding="utf-8") as ini:
            ini.write(f"[STANDARD1]\npath={sample}\n")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_ACTIVATION_TOKEN", "QT_QPA_PLATFORM")}
        self.env.update(XDG_RUNTIME_DIR=runtime, KVARSEL_ENGINE_CONFIG=config, XDG_CONFIG_HOME=workdir)

    def spawn(self, args, env=None, **kwargs):
        process = subprocess.Popen(args, env=env or self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def xvfb(self):
        """A new Xvfb display with openbox on it; returns its name."""
        xvfb, display = start_xvfb(["-noreset"])
        self.processes.append(xvfb)
        env = dict(self.env, DISPLAY=display)
        self.spawn(["openbox", "--sm-disable"], env=env)
        wait_until("openbox", lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True).stdout)
        return display

    def weston(self):
        """weston on the headless backend with Xwayland, logging the protocol; returns its socket's
        name and Xwayland's display."""
        socket = "kv-wayland"
        self.weston_log = log = os.path.join(self.workdir, "weston.log")
        self.spawn(["weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--no-config",
                    "--idle-time=0", f"--socket={socket}", f"--log={log}", "--debug", "--logger-scopes=log,proto"])
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        wait_until("weston's socket", lambda: os.path.exists(path))
        # Xwayland's display is named in the log once the module has loaded.
        line = wait_until("Xwayland", lambda: next(
            (l for l in open(log, encoding="utf-8", errors="replace") if "xserver listening on display" in l), None))
        return socket, line.rsplit(" ", 1)[1].strip()

    def close(self):
        end_all(self.processes)


def x11_windows(display, title="Ведара"):
    result = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=dict(os.environ, DISPLAY=display),
                            capture_output=True, text=True)
    return result.stdout.split()


def race(servers, app, env, delay, count_windows=None):
    """Starts the program twice `delay` seconds apart; one copy must stay, the other start end with 0."""
    first = servers.spawn([app], env=env)
    time.sleep(delay)
    second = servers.spawn([app], env=env)
    ended = wait_until("one of the two starts to end",
                       lambda: next((p for p in (first, second) if p.poll() is not None), None))
    staying = second if ended is first else first
    if ended.returncode != 0:
        raise Failure(f"{delay * 1000:.0f} ms apart: a start ended with {ended.returncode}")
    if count_windows:
        wait_until("the staying copy's window", lambda: len(count_windows()) == 1)
    time.sleep(0.5)
    if staying.poll() is not None:
        raise Failure(f"{delay * 1000:.0f} ms apart: no copy stayed (exit {staying.returncode})")
    if count_windows and len(count_windows()) != 1:
        raise Failure(f"{delay * 1000:.0f} ms apart: {len(count_windows())} main windows")
    staying.terminate()
    staying.wait(timeout=10)


def second_start(servers, args, env):
    """A start while a copy runs; returns its exit code."""
    process = servers.spawn(args, env=env)
    try:
        return process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the second start did not end")


def wayland_env(servers):
    socket, xwayland = servers.weston()
    return dict(servers.env, WAYLAND_DISPLAY=socket, DISPLAY=xwayland, QT_QPA_PLATFORM="wayland")


def scenario_x11_race(servers, app):
    display = servers.xvfb()
    env = dict(servers.env, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    for _ in range(ROUNDS):
        for delay in DELAYS:
            race(servers, app, env, delay, lambda: x11_windows(display))


def scenario_wayland_race(servers, app):
    env = wayland_env(servers)
    for _ in range(ROUNDS):
        for delay in DELAYS:
            race(servers, app, env, delay)


def scenario_wayland_second_start(servers, app):
    env = wayland_env(servers)
    first = servers.spawn([app], env=env)
    time.sleep(2)  # the window is up
    if first.poll() is not None:
        raise Failure(f"the first copy ended with {first.returncode}")
    for token in (None, "kvarsel-test-token", "a token with spaces"):
        start_env = dict(env, XDG_ACTIVATION_TOKEN=token) if token else env
        code = second_start(servers, [app], start_env)
        if code != 0:
            raise Failure(f"the second start (token {token!r}) ended with {code}")
        if first.poll() is not None:
            raise Failure(f"the first copy ended with {first.returncode} after a second start")
    # Nor does an X11 start on the session's Xwayland display open a second copy.
    code = second_start(servers, [app], dict(env, QT_QPA_PLATFORM="xcb"))
    if first.poll() is not None:
        raise Failure("the first copy ended after an X11 start")
    if code != 0:
        raise Failure(f"an X11 start beside the Wayland copy ended with {code}")


def scenario_display_argument(servers, app):
    here, there = servers.xvfb(), servers.xvfb()
    # No $DISPLAY at all: -display alone names the desktop, for the claim and for the window search.
    first = servers.spawn([app, "-display", here], env=dict(servers.env, QT_QPA_PLATFORM="xcb"))
    wait_until("the first copy's window", lambda: x11_windows(here))
    code = second_start(servers, [app, "-display", here], dict(servers.env, QT_QPA_PLATFORM="xcb"))
    if code != 0 or len(x11_windows(here)) != 1:
        raise Failure("a second start with -display did not end with 0 leaving one copy")
    # $DISPLAY names the desktop where a copy runs, -display another one: the program opens there.
    other = servers.spawn([app, "-display", there], env=dict(servers.env, DISPLAY=here, QT_QPA_PLATFORM="xcb"))
    wait_until("a copy on the other display", lambda: x11_windows(there))
    if other.poll() is not None or first.poll() is not None:
        raise Failure("both displays should have a copy")


SCENARIOS = {
    "x11-race": scenario_x11_race,
    "wayland-race": scenario_wayland_race,
    "wayland-second-start": scenario_wayland_second_start,
    "display-argument": scenario_display_argument,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", choices=SCENARIOS)
    parser.add_argument("--app")
    parser.add_argument("--sample", required=True)
    parser.add_argument("--run", nargs=argparse.REMAINDER, help="a test program and its arguments")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kv-single-copy-") as workdir:
        servers = Servers(workdir, options.sample)
        try:
            if options.run:
                env = dict(wayland_env(servers), KV_WESTON_LOG=servers.weston_log)
                return subprocess.run(options.run, env=env).returncode
            SCENARIOS[options.scenario](servers, options.app)
            print(f"PASS {options.scenario}")
            return 0
        except Failure as failure:
            print(f"FAIL {options.scenario}: {failure}", file=sys.stderr)
            return 1
        finally:
            servers.close()


if __name__ == "__main__":
    sys.exit(main())
