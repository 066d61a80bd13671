"""What the desktop tests written in Python share: waiting for a state, a private Xvfb display, and
ending the processes a test started."""

import os
import subprocess
import time

TIMEOUT = 15.0


class Failure(Exception):
    pass


def wait_until(what, predicate, timeout=TIMEOUT):
    """The first true value of predicate(), asked every 20 ms; a Failure after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.02)


def start_xvfb(extra_args=()):
    """Xvfb on a display number it picks itself (so tests in parallel never share one); returns the
    process and the display's name."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", *extra_args],
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return process, f":{number}"


def end_all(processes):
    """Ends the processes, the last started first, killing what does not end within 5 s."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
