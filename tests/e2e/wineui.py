"""Driving Windows programs under Wine: the uiauto.exe session, the machine
values a Windows installation has, paths on drive C, the program's end, its
windows and the text files it writes.

Shared by the end-to-end tests (e2e.py) and the main job
(scripts/main-job.py). Both run with DISPLAY and WINEPREFIX set up by
winenv.sh, and put tests/ on sys.path for e2e_common, which holds what the
Linux harness shares with them.
"""

import json
import os
import re
import select
import shutil
import subprocess
import sys
import time
from pathlib import Path

from e2e_common import Failure, wait_for


class UiAuto:
    """One uiauto.exe for the whole session: it keeps Wine's processes alive
    between runs of the program, so only the first run pays for Wine's
    start-up. Commands are those listed at the top of uiauto.cc."""

    def __init__(self, exe):
        self.proc = subprocess.Popen(["wine", str(exe)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buffer = b""
        self.verbose = bool(os.environ.get("VANTOREL_E2E_VERBOSE"))

    def __call__(self, *args, expect_ok=True, timeout=120):
        line = "\t".join(str(a) for a in args) + "\n"
        if self.verbose:
            print(f"  uiauto: {line.rstrip()}", file=sys.stderr, flush=True)
        self.proc.stdin.write(line.encode("utf-8"))
        self.proc.stdin.flush()
        reply = json.loads(self._read_line(timeout))
        if expect_ok and not reply.get("ok"):
            raise Failure(f"uiauto {' '.join(map(str, args))!r}: {reply.get('error')}")
        return reply

    def _read_line(self, timeout):
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("uiauto did not answer")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise Failure("uiauto ended")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8")

    def close(self):
        try:
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.close()
            self.proc.wait(timeout=30)
        except Exception:
            self.proc.kill()


def drive_c():
    return Path(os.environ["WINEPREFIX"]) / "drive_c"


def host_path(windows_path):
    """The host path of a Windows path on drive C of the prefix."""
    if not re.match(r"^[Cc]:\\", windows_path):
        raise Failure(f"not a path on drive C: {windows_path}")
    return drive_c().joinpath(*[p for p in windows_path[3:].split("\\") if p])


def start_uiauto(windows_build):
    """Copies uiauto.exe and its hook DLL to C:\\vt-tools (outside every
    program folder) and starts it."""
    tools = drive_c() / "vt-tools"
    tools.mkdir(parents=True, exist_ok=True)
    for name in ("uiauto.exe", "uiauto_hook.dll"):
        shutil.copy(Path(windows_build) / name, tools / name)
    return UiAuto(tools / "uiauto.exe")


# The Program Files folder as 32-bit programs see it on 64-bit Windows, and
# the file manager's install folder.
PROGRAM_FILES = r"C:\Program Files (x86)"
FILE_MANAGER_FOLDER = r"C:\totalcmd"


def set_machine_values(ua):
    """Writes the machine-wide registry values a Windows installation has
    and the program reads: the Program Files folder in the 32-bit view (a
    64-bit-only Wine does not write that view) and the file manager's
    install folder."""
    ua("setregistry", r"SOFTWARE\Microsoft\Windows\CurrentVersion", "ProgramFilesDir",
       PROGRAM_FILES)
    ua("setregistry", r"SOFTWARE\Ghisler\Total Commander", "InstallDir", FILE_MANAGER_FOLDER)


# ---------------------------------------------------------------------------
# The program under uiauto


def program_exit(ua, seconds, between=None, wait_ms=250):
    """The exit code of the program uiauto started, once it has ended.
    between() runs each time it has not yet (it may raise a Failure); a
    Failure when it has not ended within seconds."""
    def ended():
        reply = ua("exit", wait_ms, expect_ok=False)
        if reply["ok"]:
            return reply
        if between:
            between()
        return None
    return wait_for(ended, seconds, "the program to end", interval=0)["code"]


def free_client_point(window):
    """A point (x, y) of a window's client area two pixels clear of every
    control, on a grid of three pixels; None when there is none."""
    width, height = window["client"]
    taken = [c["rect"] for c in window["controls"]]
    return next(((x, y) for y in range(1, height, 3) for x in range(1, width, 3)
                 if not any(r[0] - 2 <= x < r[0] + r[2] + 2 and r[1] - 2 <= y < r[1] + r[3] + 2
                            for r in taken)), None)


def text_by_mark(data, code_page, errors="strict"):
    """A text file's text as Windows programs read it (Notepad, players),
    and the name of its encoding: UTF-16 or UTF-8 by its byte-order mark,
    else the ANSI code page ("cp1252")."""
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le", errors), "UTF-16"
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8", errors), "UTF-8"
    return data.decode(code_page, errors), f"code page {code_page[2:]}"
