"""What the end-to-end harnesses share: the Windows program's under Wine
(tests/e2e/e2e.py, with tests/e2e/wineui.py and scripts/main-job.py) and
the Linux program's (tests/e2e-linux/e2e_linux.py).

Failures and checks, waiting, the call of vantorel-sim and its transcript's
JSON lines, the screen of an X server, the command line of a harness and
its loop over the tests. Each harness puts this folder on sys.path and
imports what it needs; what only one of them does stays in its own file.
"""

import json
import subprocess
import time
import traceback
from pathlib import Path

TITLE = "Vantorel v1.53"


class Failure(Exception):
    """A check that did not hold: reported by its text alone."""


def check(condition, what):
    if not condition:
        raise Failure(what)


def equal(got, want, what):
    if got != want:
        raise Failure(f"{what}: got {got!r}, want {want!r}")


# ---------------------------------------------------------------------------
# Waiting


def poll(attempt, timeout, interval=0.1):
    """Calls attempt() until it gives a true value or timeout seconds have
    passed, and returns its last value (false on the timeout)."""
    deadline = time.monotonic() + timeout
    while True:
        value = attempt()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def wait_for(condition, timeout, what, interval=0.1):
    """The first true value of condition(); a Failure naming what was
    awaited when there is none within timeout seconds."""
    value = poll(condition, timeout, interval)
    if not value:
        raise Failure(f"timed out after {timeout} s waiting for {what}")
    return value


def retry(action, timeout, interval=0.2):
    """What action() returns once it passes without a Failure; its last
    Failure when it still fails after timeout seconds."""
    failures = []

    def attempt():
        try:
            return [action()]
        except Failure as failure:
            failures[:] = [failure]
            return None

    passed = poll(attempt, timeout, interval)
    if passed is None:
        raise failures[0]
    return passed[0]


# ---------------------------------------------------------------------------
# The simulator


def json_lines(text):
    """The objects of a text of one JSON object per line (a transcript)."""
    return [json.loads(line) for line in text.splitlines() if line.strip()]


def run_simulator(sim, scenario, timeout=60):
    """The transcript of vantorel-sim for a scenario (a dict), as a list of
    events. A Failure when the simulator fails or says anything on its
    standard error."""
    done = subprocess.run([str(sim), "-"], input=json.dumps(scenario).encode("utf-8"),
                          capture_output=True, timeout=timeout)
    if done.returncode != 0 or done.stderr:
        raise Failure(f"vantorel-sim failed ({done.returncode}): "
                      f"{done.stderr.decode('utf-8', 'replace')}")
    return json_lines(done.stdout.decode("utf-8"))


# ---------------------------------------------------------------------------
# The screen


def colorref_rgb(value):
    """A Windows COLORREF (0x00BBGGRR, as the look file writes colours) as
    (r, g, b)."""
    return value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF


def screen_pixels(display, x, y, width, height):
    """The screen's pixels in a rectangle, as a list of (r, g, b) rows
    flattened in reading order."""
    out = subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                          f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]


def capture(display, path, rect=None):
    """Saves the screen, or the rectangle [x, y, width, height] of it, as an
    image file. Returns whether it worked."""
    command = ["import", "-display", display, "-window", "root"]
    if rect:
        x, y, width, height = rect
        command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    return subprocess.run(command + [str(path)], capture_output=True).returncode == 0


# ---------------------------------------------------------------------------
# The harness


def harness_arguments(parser):
    """Adds the arguments every harness takes to an argparse parser: the
    simulator, the X display, the folder for screenshots, and the names of
    the tests to run (all when none is named)."""
    parser.add_argument("--sim", required=True, help="vantorel-sim")
    parser.add_argument("--display", required=True, help="the X display the tests run on")
    parser.add_argument("--artifacts", help="a folder for the screenshots of the dialogs")
    parser.add_argument("names", nargs="*", help="names of the tests to run (default: all)")
    return parser


def test_name(test):
    """A test's name: its function's, without a leading "test_"."""
    return test.__name__.removeprefix("test_")


def run_tests(tests, names, run, after_failure=None, after_each=None):
    """Runs the tests in order (only those named in names, when any is),
    each by run(test). Prints a line per test, PASS or FAIL with the time it
    took, a failure with its text (an error other than a Failure with its
    traceback), then "N passed, M failed". A test's failure does not stop
    the others: after_failure() clears what it left, and after_each() runs
    after every test. Returns the exit status: 0 when tests ran and every
    one passed, else 1."""
    passed = failed = 0
    for test in tests:
        name = test_name(test)
        if names and name not in names:
            continue
        begun = time.monotonic()
        try:
            run(test)
            passed += 1
            print(f"PASS {name} ({time.monotonic() - begun:.1f} s)", flush=True)
        except Exception as error:  # noqa: BLE001 - one failed test must not stop the others
            failed += 1
            detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
            print(f"FAIL {name} ({time.monotonic() - begun:.1f} s): {detail}", flush=True)
            if after_failure:
                after_failure()
        if after_each:
            after_each()
    print(f"{passed} passed, {failed} failed", flush=True)
    return 0 if failed == 0 and passed > 0 else 1

