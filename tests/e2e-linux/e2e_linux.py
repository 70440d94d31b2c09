#!/usr/bin/env python3
"""End-to-end tests of the Linux program under Xvfb, driven with real X
input (xdotool), with real players.

Started by run-e2e-linux.sh, which installs the program into a temporary
prefix and provides the X server. Every test gets a home folder of its own
(the installed mode's user folder is ~/.config/vantorel/), a music folder of
tiny MP3 files made with ffmpeg, and stand-ins in PATH for the programs it
must not really start (xdg-open, or a player that only records its command
line). mpv runs for real with null audio and video output and a log file
(MPV_HOME); VLC runs for real as cvlc with dummy outputs, as an unprivileged
user when the tests run as root, which VLC refuses.

A dialog is found by its window role (WM_WINDOW_ROLE: language, choose,
question, message); a message box's text is read from its _VANTOREL_TEXT
property. The choose box's geometry and colours are checked against the
description that vantorel-sim gives for the same configuration, look file
and work area.

Prints one line per test and a closing "N passed, M failed".
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests"))
from e2e_common import (Failure, capture, check, colorref_rgb, equal,  # noqa: E402
                        harness_arguments, run_simulator, run_tests, screen_pixels, wait_for)

SCREEN = (1024, 768)

# Names of every kind the file manager hands over.
HARD_NAMES = [
    "01 Morning Song.mp3",
    "02 Rock & Roll.mp3",
    "03 100% Pure #1.mp3",
    "04 Café Crème.mp3",
    "05 Price €5.mp3",
    "06 Привет мир.mp3",
    "07 日本語の歌.mp3",
]
HARD_FOLDER = "Mix & Match 50% #2 é€ Ж 中"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


# ---------------------------------------------------------------------------
# The X screen


class Screen:
    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8")

    def x(self, *arguments):
        return run(["xdotool", *arguments], env=self.env).stdout

    def windows(self):
        """Visible windows of the program: {window id: role}."""
        found = {}
        for line in self.x("search", "--onlyvisible", "--class", "Vantorel").split():
            role = self.prop(line, "WM_WINDOW_ROLE")
            if role is not None:
                found[line] = role
        return found

    def prop(self, window, name):
        out = run(["xprop", "-notype", "-id", window, name], env=self.env).stdout
        match = re.search(r'= "(.*)"\s*$', out, re.S)
        if not match:
            return None
        raw = match.group(1)
        # xprop's escapes: \\ \" \n and octal bytes.
        data = bytearray()
        i = 0
        encoded = raw.encode("utf-8")
        while i < len(encoded):
            c = encoded[i]
            if c == 0x5C and i + 1 < len(encoded):
                n = encoded[i + 1]
                if 0x30 <= n <= 0x37:
                    j = i + 1
                    while j < len(encoded) and j < i + 4 and 0x30 <= encoded[j] <= 0x37:
                        j += 1
                    data.append(int(encoded[i + 1:j], 8))
                    i = j
                    continue
                data.append({ord("n"): 10, ord("t"): 9}.get(n, n))
                i += 2
                continue
            data.append(c)
            i += 1
        return data.decode("utf-8", "replace")

    def await_dialog(self, role, timeout=20):
        def find():
            for window, r in self.windows().items():
                if r == role:
                    return window
            return None
        window = wait_for(find, timeout, f"the {role} window")
        # The program gives its dialog the keyboard once it is on the
        # screen; keys sent before that would be lost.
        wait_for(lambda: self.x("getwindowfocus").strip() == window, timeout,
                 f"the {role} window to take the keyboard")
        return window

    def geometry(self, window):
        out = self.x("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        self.x("mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
        self.x("click", "1")

    def key(self, *keys):
        self.x("key", "--clearmodifiers", *keys)

    def pixels(self, x, y, width, height):
        return screen_pixels(self.display, x, y, width, height)

    def pixel(self, x, y):
        return self.pixels(x, y, 1, 1)[0]


# Notes every file mpv loads, with the codec of its first audio track ("-"
# for none), in the file that VANTOREL_MPV_PLAYED names, and "END" when mpv
# ends. It notes them in the hook "on_preloaded", for which mpv waits before
# it goes on with the file: what the hook reads belongs to the file being
# loaded however late the script runs on a busy machine (an event handler
# may run when mpv has moved on to the next file). VANTOREL_MPV_LAG makes
# the script that many seconds late, to show that.
MPV_SCRIPT = """
local out = os.getenv("VANTOREL_MPV_PLAYED")
local lag = tonumber(os.getenv("VANTOREL_MPV_LAG") or "0")
local function note(line)
  local f = io.open(out, "a")
  f:write(line, "\\n")
  f:close()
end
-- Names are bytes: control characters, "%" and every byte from 128 up are
-- written as %XX, so that any name (one with a line break, one that is no
-- UTF-8) comes back exactly.
local function escaped(name)
  return (name:gsub("[%c%%\\128-\\255]", function(c) return string.format("%%%02X", c:byte()) end))
end
mp.add_hook("on_preloaded", 50, function()
  if lag > 0 then os.execute("sleep " .. lag) end
  local codec = "-"
  for _, track in ipairs(mp.get_property_native("track-list") or {}) do
    if track.type == "audio" then
      codec = track.codec or "?"
      break
    end
  end
  note(escaped(mp.get_property("path")) .. "\\t" .. codec)
end)
mp.register_event("shutdown", function() note("END") end)
"""


def m3u_entries(text):
    """The files of an M3U: its lines that are no comment, file URIs as
    their paths."""
    entries = [line for line in text.split("\r\n") if line and not line.startswith("#")]
    return [urllib.parse.unquote(e[len("file://"):]) if e.startswith("file://") else e
            for e in entries]


def near(a, b, tolerance=40):
    return sum(abs(x - y) for x, y in zip(a, b)) <= tolerance


# ---------------------------------------------------------------------------
# A test's machine


def end_process(process):
    """Kills a started process, and the processes of its group where it
    leads one (a command that the tests wrap the program in, such as strace
    or unshare)."""
    if process.poll() is None:
        process.kill()
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


class Suite:
    def __init__(self, args):
        self.prefix = Path(args.prefix)
        self.program = self.prefix / "bin" / "vantorel"
        self.share = self.prefix / "share" / "vantorel"
        self.sim = Path(args.sim)
        self.work = Path(args.work)
        self.screen = Screen(args.display)
        self.artifacts = Path(args.artifacts) if args.artifacts else None
        self.tone = self.work / "tone.mp3"
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=0.25", "-ac", "1", "-ar", "8000",
                        "-b:a", "16k", str(self.tone)], check=True)
        self.as_root = os.geteuid() == 0
        self.started = []  # every program process the tests started

    def end_leftovers(self):
        """Ends the program processes of a failed test, and returns what
        they printed."""
        said = []
        for process in self.started:
            end_process(process)
            try:
                output = process.communicate(timeout=5)[0] or b""
            except subprocess.TimeoutExpired:
                output = b""
            if output:
                said.append(output.decode("utf-8", "replace").strip())
        self.started.clear()
        return said


class Case:
    def __init__(self, suite, name):
        self.suite = suite
        self.screen = suite.screen
        self.dir = suite.work / name
        shutil.rmtree(self.dir, ignore_errors=True)
        self.home = self.dir / "home"
        self.user = self.home / ".config" / "vantorel"
        self.bin = self.dir / "bin"
        self.music = self.dir / "music"
        self.logs = self.dir / "logs"
        for folder in (self.home, self.bin, self.music, self.logs):
            folder.mkdir(parents=True)
        # mpv's settings: null outputs, its log, and a script of its own
        # that notes every file it loads with its audio codec, and its end.
        # (The log cannot serve for that: under load mpv drops log lines.)
        mpv_home = self.dir / "mpv"
        (mpv_home / "scripts").mkdir(parents=True)
        (mpv_home / "mpv.conf").write_text(
            f"ao=null\nvo=null\nlog-file={self.logs / 'mpv.log'}\n")
        (mpv_home / "scripts" / "played.lua").write_text(MPV_SCRIPT)
        self.env = dict(os.environ, HOME=str(self.home), DISPLAY=self.screen.display,
                        PATH=f"{self.bin}:/usr/local/bin:/usr/bin:/bin", MPV_HOME=str(mpv_home),
                        LC_ALL="C.UTF-8", VANTOREL_MPV_PLAYED=str(self.logs / "played.txt"))
        self.env.pop("XDG_CONFIG_HOME", None)
        self.process = None
        self.mpv_runs = 0

    # -- files

    def user_folder(self, language="English", ini=None, look=None):
        """The user's folder as after a first run that chose a language."""
        self.user.mkdir(parents=True, exist_ok=True)
        shutil.copytree(self.suite.share / "Language", self.user / "Language")
        (self.user / "VNTRL.INI").write_bytes(
            ini.encode() if ini is not None else (self.suite.share / "VNTRL.INI").read_bytes())
        (self.user / "VNTRL_Look.INI").write_bytes(
            look.encode() if look is not None
            else (self.suite.share / "VNTRL_Look.INI").read_bytes())
        if language:
            shutil.copy(self.suite.share / "Language" / f"{language}.LNG",
                        self.user / "Default.LNG")

    def media(self, names, folder=None):
        base = self.music / folder if folder else self.music
        base.mkdir(parents=True, exist_ok=True)
        paths = []
        for name in names:
            path = base / name
            path.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(self.suite.tone, path)
            paths.append(str(path))
        return paths

    def list_file(self, lines, encoding="utf-8", end="\n", name="list.txt"):
        path = self.dir / name
        text = "".join(line + end for line in lines)
        data = text.encode(encoding)
        if encoding == "utf-16-le":
            data = b"\xff\xfe" + data
        path.write_bytes(data)
        return str(path)

    def stand_in(self, name):
        """A program in PATH that records its arguments, one per line."""
        path = self.bin / name
        record = self.logs / f"{name}.args"
        path.write_text("#!/bin/sh\n"
                        f"{{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo END; }}"
                        f" > '{record}'\n")
        path.chmod(0o755)
        return record

    def recorded(self, record, timeout=20):
        text = wait_for(lambda: record.exists() and record.read_bytes().decode("utf-8").endswith("END\n")
                        and record.read_bytes().decode("utf-8"), timeout, f"{record.name}")
        return text.split("\n")[:-2]

    def playlist(self, extension):
        return self.user / f"VNTRLlaylist.{extension}"

    # -- the program

    def start(self, *arguments, command=None, env=None, **popen):
        """Starts the program with these arguments (or another command),
        in the case's environment (or another); further keywords go to
        Popen."""
        if command:
            popen.setdefault("start_new_session", True)  # see end_process
        command = command or [str(self.suite.program), *arguments]
        self.process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        **popen)
        self.suite.started.append(self.process)
        return self.process

    def finish(self, timeout=20, status=0):
        """Waits for the program's end with this exit status; returns what
        it printed."""
        try:
            output = self.process.communicate(timeout=timeout)[0]
        except subprocess.TimeoutExpired:
            end_process(self.process)
            self.process.wait()
            raise Failure("the program did not end")
        said = (output or b"").decode("utf-8", "replace")
        equal(self.process.returncode, status, f"exit code (the program said {said!r})")
        check(not self.screen.windows(), "a window is left on the screen")
        return said

    def message(self, timeout=20):
        window = self.screen.await_dialog("message", timeout)
        return window, self.screen.prop(window, "_VANTOREL_TEXT")

    def snapshot(self, name):
        if self.suite.artifacts:
            capture(self.screen.display, self.suite.artifacts / f"{name}.png")

    # -- players

    def mpv_played(self, timeout=60):
        """The files mpv played, once it has ended: each was loaded with an
        audio track, as mpv itself reports."""
        played_file = self.logs / "played.txt"
        text = wait_for(lambda: played_file.exists() and
                        played_file.read_bytes().decode("utf-8").endswith("END\n") and
                        played_file.read_bytes().decode("utf-8"), timeout, "mpv to end")
        self.mpv_runs += 1
        played_file.rename(self.logs / f"played-{self.mpv_runs}.txt")
        log = self.logs / "mpv.log"
        if log.exists():
            errors = re.findall(r".*\]\[e\]\[.*", log.read_bytes().decode("utf-8", "replace"))
            check(not errors, f"mpv reported errors: {errors}")
            log.rename(self.logs / f"mpv-{self.mpv_runs}.log")
        played = []
        for line in text.split("\n")[:-2]:
            name, _, codec = line.rpartition("\t")
            name = os.fsdecode(urllib.parse.unquote_to_bytes(name))
            check(codec != "-", f"mpv loaded {name} without audio")
            played.append(name)
        return played

    def vlc_played(self, playlist):
        """The files VLC opened from a playlist, from its own log."""
        home = self.dir / "vlc-home"
        home.mkdir(exist_ok=True)
        command = ["cvlc", "--play-and-exit", "--aout=dummy", "--vout=dummy", "--no-video",
                   "--intf=dummy", "-vv", str(playlist)]
        if self.suite.as_root:
            # VLC refuses to run as root: an unprivileged user plays.
            for path in (self.dir, *self.dir.rglob("*")):
                if not path.is_symlink():
                    os.chmod(path, path.stat().st_mode | (0o755 if path.is_dir() else 0o644))
            os.chmod(home, 0o777)
            os.chmod(self.suite.work, 0o755)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
        out = subprocess.run(command, env=dict(self.env, HOME=str(home)), capture_output=True,
                             timeout=60, stdin=subprocess.DEVNULL)
        log = out.stderr.decode("utf-8", "replace") + out.stdout.decode("utf-8", "replace")
        (self.logs / "vlc.log").write_text(log)
        opened = re.findall(r"main input debug: `(file://[^']*)' successfully opened", log)
        return [urllib.parse.unquote(uri[len("file://"):]) for uri in opened
                if uri != "file://" + urllib.parse.quote(str(playlist))]


# ---------------------------------------------------------------------------
# The choose box's description, from the simulated Windows machine


def sim_choose_box(suite, ini, look, language_text, work_area):
    scenario = {
        "commandLine": "\"C:\\Vantorel\\Vantorel.exe\" [CHOOSE]:C:\\Temp\\list.txt",
        "codePage": 65001,
        "workArea": work_area,
        "files": [
            {"path": "C:\\Vantorel\\Default.LNG", "text": language_text},
            {"path": "C:\\Vantorel\\VNTRL_Look.INI", "text": look},
            {"path": "C:\\Vantorel\\VNTRL.INI", "text": ini},
            {"path": "C:\\Temp\\list.txt", "text": "C:\\Music\\a.mp3\r\n"},
            {"path": "C:\\Music\\a.mp3"},
        ],
        "answers": [{"dialog": "choose", "actions": [{"click": 2}]}],
    }
    transcript = run_simulator(suite.sim, scenario)
    for event in transcript:
        if event.get("event") == "dialog" and event.get("name") == "choose":
            return event
    raise Failure(f"vantorel-sim showed no choose box: {transcript}")


def check_choose_box(case, window, description):
    """The window on the screen against the description: client size and
    place, background, every control's frame and colours."""
    screen = case.screen
    equal(screen.x("getwindowname", window).rstrip("\n"), description["title"], "title")
    x, y, width, height = screen.geometry(window)
    cw, ch = description["client"]
    equal((width, height), (cw, ch), "client size")
    if description["position"] == "centred":
        want = ((SCREEN[0] - cw) // 2, (SCREEN[1] - ch) // 2)
    else:
        want = tuple(description["position"])
    equal((x, y), want, "position")
    background = colorref_rgb(description["background"])
    text = colorref_rgb(description["textColor"])
    controls = description["controls"]

    def inside(px, py):
        return any(c["rect"][0] <= px < c["rect"][0] + c["rect"][2] and
                   c["rect"][1] <= py < c["rect"][1] + c["rect"][3] for c in controls)
    free = [(px, py) for px, py in ((1, 1), (cw - 2, 1), (1, ch - 2), (cw - 2, ch - 2))
            if not inside(px, py)]
    check(free, "no client point outside the controls")
    for px, py in free:
        equal(screen.pixel(x + px, y + py), background, f"background at {px},{py}")
    shot = screen.pixels(x, y, cw, ch)

    def at(px, py):
        return shot[py * cw + px]

    def colours(rect):
        rx, ry, rw, rh = rect
        return [at(px, py) for py in range(max(ry, 0), min(ry + rh, ch))
                for px in range(max(rx, 0), min(rx + rw, cw))]
    for control in controls:
        kind = control["kind"]
        rx, ry, rw, rh = control["rect"]
        what = f"{kind} {control.get('id')} {control['text']!r}"
        if kind in ("button", "defaultButton"):
            border = at(rx, ry + rh // 2)
            check(border in ((173, 173, 173), (0, 120, 215)), f"{what}: left edge {border}")
            if kind == "defaultButton":
                equal(border, (0, 120, 215), f"{what}: default button's edge")
            if rx > 0:
                equal(at(rx - 1, ry + rh // 2), background, f"{what}: left of it")
            equal(at(rx + 5, ry + rh // 2), (225, 225, 225), f"{what}: face")
            check(any(near(c, (0, 0, 0), 60) for c in colours(control["rect"])),
                  f"{what}: no text")
        elif kind == "label":
            colour = colorref_rgb(control.get("textColor", description["textColor"]))
            seen = colours(control["rect"])
            check(any(near(c, colour) for c in seen), f"{what}: no text in {colour}")
            equal(at(rx + rw - 1, ry + rh - 1), background, f"{what}: background")
        elif kind == "groupBox":
            equal(at(rx, ry + rh - 1), (220, 220, 220), f"{what}: frame")
            equal(at(rx + rw - 1, ry + rh - 1), (220, 220, 220), f"{what}: frame")
            check(any(near(c, text) for c in colours([rx + 6, ry, rw - 12, 16])),
                  f"{what}: no caption in {text}")
        elif kind == "radio":
            dot = at(rx + 6, ry + rh // 2)
            if control.get("checked"):
                equal(dot, (51, 51, 51), f"{what}: checked mark")
            else:
                equal(dot, (255, 255, 255), f"{what}: empty mark")
            check(any(near(c, text) for c in colours([rx + 17, ry, rw - 17, rh])),
                  f"{what}: no text in {text}")
    return x, y


def click_control(case, window, description, control_id):
    x, y, _, _ = case.screen.geometry(window)
    for control in description["controls"]:
        if control.get("id") == control_id:
            rx, ry, rw, rh = control["rect"]
            case.screen.click(x + rx + rw // 2, y + ry + rh // 2)
            return
    raise Failure(f"no control {control_id}")


# ---------------------------------------------------------------------------
# The tests


def test_direct_run_mpv_plays_hard_names(suite):
    """mpv:<list>: no dialog; the M3U in UTF-8 holds every selected file, in
    the order of the selection and of the folder listing, and real mpv plays
    every one of them."""
    case = Case(suite, "direct-mpv")
    case.user_folder()
    loose = case.media(["Zebra.mp3", "alpha.MP3", "notes.txt"])
    inside = case.media(HARD_NAMES, HARD_FOLDER)
    listed = case.list_file([str(case.music / HARD_FOLDER), loose[0], loose[1], loose[2]])
    case.start(f"mpv:{listed}")
    case.finish()
    playlist = case.playlist("m3u8").read_bytes()
    check(not playlist.startswith(b"\xef\xbb\xbf"), "a byte-order mark in the M3U")
    want = [loose[0], loose[1], *sorted(inside, key=lambda p: Path(p).name.upper())]
    equal(m3u_entries(playlist.decode("utf-8")), want, "playlist entries")
    equal(case.mpv_played(), want, "files mpv played")


def test_choose_box_geometry_colours_and_click(suite):
    """[CHOOSE]:<list> with the shipped look file: the box stands centred as
    its description says, in its colours; a click on the VLC button with the
    mouse writes the XSPF and starts vlc with it."""
    case = Case(suite, "choose-click")
    case.user_folder()
    vlc = case.stand_in("vlc")
    files = case.media(HARD_NAMES[:4])
    listed = case.list_file(files)
    ini = (case.user / "VNTRL.INI").read_bytes().decode("utf-8")
    look = (case.user / "VNTRL_Look.INI").read_bytes().decode("utf-8")
    language = (case.user / "Default.LNG").read_bytes().decode("utf-8")
    description = sim_choose_box(suite, ini, look, language, [0, 0, *SCREEN])
    case.start(f"[CHOOSE]:{listed}")
    window = case.screen.await_dialog("choose")
    time.sleep(0.3)
    case.snapshot("choose-box")
    check_choose_box(case, window, description)
    vlc_button = next(c["id"] for c in description["controls"] if c["text"] == "&VLC")
    click_control(case, window, description, vlc_button)
    case.finish()
    playlist = case.playlist("xspf")
    equal(case.recorded(vlc), ["--playlist-autostart", str(playlist)], "vlc's arguments")
    text = playlist.read_bytes().decode("utf-8")
    locations = re.findall(r"<location>(.*)</location>", text)
    equal([urllib.parse.unquote(l[len("file://"):]) for l in locations], files, "locations")
    check("<title>02 Rock &amp; Roll.mp3</title>" in text, "the title's XML escape")
    equal(case.vlc_played(playlist), files, "files VLC played from the XSPF")


def test_choose_box_placed_by_the_look_file(suite):
    """A look file with its own colours and position: the box stands there,
    in those colours; Escape cancels without a playlist, and so does
    Alt+F4."""
    case = Case(suite, "choose-placed")
    look = ("CHOOSEBOX_BG_COLOR=C0FFEE\r\nCHOOSEBOX_FONTCOLOR=800000\r\nCHOOSEBOX_POSX=40\r\n"
            "CHOOSEBOX_POSY=30\r\nCHOOSEBOX_WIDTH=300\r\nCHOOSEBOX_FRAME2_VISIBLE=0\r\n"
            "PRINT_MESSAGE=Pick one\r\nMESSAGE_X=12\r\nMESSAGE_Y=10\r\nMESSAGE_FONTCOLOR=0000C0\r\n")
    case.user_folder(look=look)
    listed = case.list_file(case.media(["a.mp3"]))
    ini = (case.user / "VNTRL.INI").read_bytes().decode("utf-8")
    description = sim_choose_box(suite, ini, look, (case.user / "Default.LNG").read_bytes().decode("utf-8"),
                                 [0, 0, *SCREEN])
    case.start(f"[CHOOSE]:{listed}")
    window = case.screen.await_dialog("choose")
    time.sleep(0.3)
    case.snapshot("choose-box-placed")
    equal(check_choose_box(case, window, description), (40, 30), "place")
    case.screen.key("Escape")
    case.finish()
    check(not list(case.user.glob("VNTRLlaylist.*")), "a playlist after Escape")
    # Alt+F4 closes the box, which cancels it too.
    case.start(f"[CHOOSE]:{listed}")
    case.screen.await_dialog("choose")
    time.sleep(0.2)
    case.screen.key("alt+F4")
    case.finish()
    check(not list(case.user.glob("VNTRLlaylist.*")), "a playlist after Alt+F4")


def test_choose_box_keyboard(suite):
    """The keyboard as on Windows: Alt with the marked letter of Audacious
    picks it (mpv then plays the PLS it wrote); Enter picks the default
    button, mpv, in a second run; the letter of VLC alone in a third."""
    case = Case(suite, "choose-keys")
    case.user_folder()
    audacious = case.stand_in("audacious")
    files = case.media(["b.mp3", "a.mp3"])
    listed = case.list_file(files)
    case.start(f"[CHOOSE]:{listed}")
    case.screen.await_dialog("choose")
    time.sleep(0.2)
    case.screen.key("alt+a")
    case.finish()
    equal(case.recorded(audacious), [str(case.playlist("pls"))], "audacious's arguments")
    pls = case.playlist("pls").read_bytes().decode("utf-8").split("\r\n")
    equal(pls[:3], ["[playlist]", f"File1={files[0]}", "Title1=b.mp3"], "PLS head")
    # mpv plays the PLS that the Audacious section wrote.
    subprocess.run(["mpv", f"--playlist={case.playlist('pls')}"], env=case.env,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    equal(case.mpv_played(), files, "files mpv played from the PLS")

    case.start(f"[CHOOSE]:{listed}")
    case.screen.await_dialog("choose")
    time.sleep(0.2)
    case.screen.key("Return")
    case.finish()
    equal(case.mpv_played(), files, "files mpv played after Enter")

    # The marked letter alone works as well, as in a Windows dialog.
    vlc = case.stand_in("vlc")
    case.start(f"[CHOOSE]:{listed}")
    case.screen.await_dialog("choose")
    time.sleep(0.2)
    case.screen.key("v")
    case.finish()
    equal(case.recorded(vlc), ["--playlist-autostart", str(case.playlist("xspf"))],
          "vlc's arguments")


def test_minimised_option_reaches_mpv(suite):
    """The choose box's Minimised option (a click with the mouse) starts mpv
    with --window-minimized=yes."""
    case = Case(suite, "choose-minimised")
    case.user_folder()
    mpv = case.stand_in("mpv")
    listed = case.list_file(case.media(["a.mp3"]))
    ini = (case.user / "VNTRL.INI").read_bytes().decode("utf-8")
    description = sim_choose_box(suite, ini, (case.user / "VNTRL_Look.INI").read_bytes().decode("utf-8"),
                                 (case.user / "Default.LNG").read_bytes().decode("utf-8"), [0, 0, *SCREEN])
    case.start(f"[CHOOSE]:{listed}")
    window = case.screen.await_dialog("choose")
    time.sleep(0.2)
    click_control(case, window, description, 206)  # Player window: minimised
    time.sleep(0.2)
    click_control(case, window, description, 101)  # the first player, mpv
    case.finish()
    equal(case.recorded(mpv), ["--window-minimized=yes", "--player-operation-mode=pseudo-gui",
                               f"--playlist={case.playlist('m3u8')}"], "mpv's arguments")


def test_first_run_asks_for_the_language(suite):
    """Installed mode, first run: the user's folder is made from the shared
    data folder, the language dialog comes up, English is chosen with the
    keyboard, the look-file question is answered with Yes, and the run
    goes on to the player."""
    case = Case(suite, "first-run")
    listed = case.list_file(case.media(["a.mp3"]))
    case.start(f"mpv:{listed}")
    window = case.screen.await_dialog("language")
    x, y, width, height = case.screen.geometry(window)
    equal((width, height), (450, 149), "language dialog size")
    equal((x, y), ((SCREEN[0] - 450) // 2, (SCREEN[1] - 149) // 2), "language dialog place")
    check(not (case.user / "Default.LNG").exists(), "Default.LNG before the choice")
    for name in ("VNTRL.INI", "VNTRL_Look.INI", "Language/English.LNG", "Language/Deutsch.LNG"):
        equal((case.user / name).read_bytes(), (suite.share / name).read_bytes(), name)
    case.snapshot("language")
    case.screen.key("space")   # opens the list (the drop-down has the focus)
    time.sleep(0.3)
    case.screen.key("Down", "Down")
    case.screen.key("Return")  # takes English
    time.sleep(0.2)
    case.screen.key("Return")  # OK
    window, text = case.message()
    equal(text, "VNTRL_Look.INI already exist. Do you want to overwrite it?   ", "question")
    case.screen.key("Return")  # Yes
    case.finish()
    equal((case.user / "Default.lng").read_bytes(),
          (suite.share / "Language" / "English.LNG").read_bytes(), "Default.lng")
    equal((case.user / "VNTRL_Look.INI").read_bytes(),
          (suite.share / "Language" / "English.cfg").read_bytes(), "look file")
    equal(case.mpv_played(), [str(case.music / "a.mp3")], "files mpv played")


def test_writing_mode_question_add(suite):
    """An existing M3U and WRITINGMODE=2: the question comes up; a click on
    Add to playlist keeps the old entries and adds the new ones after them;
    mpv plays them all."""
    case = Case(suite, "question-add")
    case.user_folder()
    old = case.media(["old one.mp3", "old & two.mp3"], "old")
    new = case.media(["new é.mp3"], "new")
    case.playlist("m3u8").write_text("#EXTM3U\r\n" + "".join(
        f"#EXTINF:-1,{Path(p).name}\r\n{p}\r\n" for p in old), encoding="utf-8")
    listed = case.list_file(new)
    case.start(f"mpv:{listed}")
    window = case.screen.await_dialog("question")
    x, y, width, height = case.screen.geometry(window)
    equal((width, height), (372, 90), "question size")
    case.snapshot("question")
    case.screen.click(x + 130 + 55, y + 45 + 17)  # Add to playlist
    case.finish()
    equal(case.mpv_played(), old + new, "files mpv played")


def test_configuration_error_opens_the_editor(suite):
    """A player section without EXTENSION: the message for it, then the
    configuration file handed to xdg-open."""
    case = Case(suite, "config-error")
    ini = "[Broken]\r\nBUTTON_DISPLAY=1\r\nPLAYER=/bin/sh\r\nCODELINE=$FULLFILENAME_\r\n"
    case.user_folder(ini=ini)
    editor = case.stand_in("xdg-open")
    listed = case.list_file(case.media(["a.mp3"]))
    case.start(f"Broken:{listed}")
    window, text = case.message()
    check("EXTENSION" in text or "xtension" in text, f"message: {text!r}")
    case.screen.key("Return")
    case.finish()
    equal(case.recorded(editor), [str(case.user / "VNTRL.INI")], "xdg-open's arguments")


def test_player_that_cannot_run(suite):
    """A PLAYER that is not executable, or not in PATH: the missing-player
    message with the path tried, and the editor."""
    case = Case(suite, "player-missing")
    text_file = case.dir / "not-a-program"
    text_file.write_text("text")
    for player in (str(text_file), "no-such-player-anywhere"):
        ini = (f"[P]\r\nPLAYER={player}\r\nEXTENSION=m3u\r\nCODELINE=$FULLFILENAME_\r\n")
        shutil.rmtree(case.user, ignore_errors=True)
        case.user_folder(ini=ini)
        editor = case.stand_in("xdg-open")
        listed = case.list_file(case.media(["a.mp3"]))
        case.start(f"P:{listed}")
        _, text = case.message()
        check(text.rstrip().endswith(player), f"message without the path: {text!r}")
        case.screen.key("Escape")
        case.finish()
        equal(case.recorded(editor), [str(case.user / "VNTRL.INI")], "xdg-open's arguments")
        check(not list(case.user.glob("VNTRLlaylist.*")), "a playlist without a player")


def test_bad_list_files(suite):
    """A list file that is missing, empty or holds only blank lines: the
    messages of the Windows program (from the simulator for the same
    input), and no player."""
    case = Case(suite, "bad-lists")
    case.user_folder()
    language = (case.user / "Default.LNG").read_bytes().decode("utf-8")
    ini = (case.user / "VNTRL.INI").read_bytes().decode("utf-8")
    for label, content in (("missing", None), ("empty", ""), ("blank", "\n\n  \n")):
        path = case.dir / f"{label}.txt"
        # The same player on the simulated Windows machine.
        sim_files = [{"path": "C:\\Vantorel\\Default.LNG", "text": language},
                     {"path": "C:\\Vantorel\\VNTRL.INI",
                      "text": ini.replace("PLAYER=mpv\r\n", "PLAYER=C:\\mpv.exe\r\n")},
                     {"path": "C:\\mpv.exe"},
                     {"path": "C:\\Vantorel\\VNTRL_Look.INI", "text": ""}]
        if content is not None:
            path.write_text(content)
            sim_files.append({"path": "C:\\Temp\\list.txt",
                              "text": content.replace("\n", "\r\n")})
        scenario = {"commandLine": "\"C:\\Vantorel\\Vantorel.exe\" mpv:C:\\Temp\\list.txt",
                    "codePage": 65001, "files": sim_files,
                    "answers": [{"messagebox": 1}]}
        transcript = run_simulator(suite.sim, scenario)
        boxes = [e for e in transcript if e.get("event") == "messagebox"]
        check(len(boxes) == 1, f"{label}: simulator shows {transcript}")
        case.start(f"mpv:{path}")
        _, text = case.message()
        equal(text, boxes[0]["text"], f"{label}: message")
        case.screen.key("Return")
        case.finish()
        check(not list(case.user.glob("VNTRLlaylist.*")), f"{label}: a playlist")


def test_file_manager_list_formats(suite):
    """The list files Double Commander writes: LF line ends, folders without
    their "/", UTF-16 with a byte-order mark (%LW), a blank line between two
    lists. Every file is played once; the blank line adds no entry."""
    case = Case(suite, "list-formats")
    case.user_folder()
    first = case.media(["a.mp3", "sub/b.mp3"], "first")
    second = case.media(HARD_NAMES[5:7], "second é")
    for encoding, name in (("utf-8", "lf.txt"), ("utf-16-le", "utf16.txt")):
        listed = case.list_file([str(case.music / "first"), "", str(case.music / "second é")],
                                encoding=encoding, name=name)
        if case.playlist("m3u8").exists():
            case.playlist("m3u8").unlink()  # no question about the old playlist
        case.start(f"mpv:{listed}")
        case.finish()
        want = [first[0], *sorted(second), first[1]]
        equal(m3u_entries(case.playlist("m3u8").read_bytes().decode("utf-8")), want,
              f"{name}: playlist entries")
        equal(case.mpv_played(), want, f"{name}: files mpv played")


def test_every_sample_section_plays(suite):
    """The three sections of the Linux sample, started directly with the
    hard names: mpv plays the M3U (started by the program) and the PLS; VLC
    plays the M3U and the XSPF. Each playlist is read back when added to."""
    case = Case(suite, "sections")
    case.user_folder()
    ini = (case.user / "VNTRL.INI").read_bytes().decode("utf-8").replace("WRITINGMODE=2", "WRITINGMODE=1")
    (case.user / "VNTRL.INI").write_text(ini)
    case.stand_in("vlc")
    case.stand_in("audacious")
    first = case.media(HARD_NAMES[:4], HARD_FOLDER)
    second = case.media(HARD_NAMES[4:], "more")
    for section, extension in (("VLC", "xspf"), ("Audacious", "pls"), ("mpv", "m3u8")):
        playlist = case.playlist(extension)
        want = first + second
        for part, played in ((first, first), (second, want)):  # the second run adds
            case.start(f"{section}:{case.list_file(part)}")
            case.finish()
            if section == "mpv":
                equal(case.mpv_played(), played, f"{section}: files mpv played")
        if extension == "pls":
            subprocess.run(["mpv", f"--playlist={playlist}"], env=case.env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            equal(case.mpv_played(), want, f"{section}: files mpv played")
        if extension != "pls":
            equal(case.vlc_played(playlist), want, f"{section}: files VLC played")


def test_mpv_record_holds_when_the_script_lags(suite):
    """The record of what mpv played is exact however late its script runs:
    made a second late for files of a quarter of a second, it still notes
    every file once, in order, with its audio."""
    case = Case(suite, "mpv-lag")
    files = case.media(["one.mp3", "two.mp3", "three.mp3", "four.mp3"])
    playlist = case.dir / "list.m3u8"
    playlist.write_text("#EXTM3U\n" + "".join(f"{f}\n" for f in files))
    subprocess.run(["mpv", f"--playlist={playlist}"], env=dict(case.env, VANTOREL_MPV_LAG="1"),
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    equal(case.mpv_played(), files, "files mpv played")


def fd_lister(case, name):
    """A stand-in player that notes its open descriptors and the signals it
    ignores and blocks, then waits (its process number is the last line
    before END)."""
    record = case.logs / f"{name}.fds"
    path = case.bin / name
    # The output goes to the record for good first: a redirection of a single
    # command would keep a copy of the old output open meanwhile; the status
    # is read by the shell itself before it forks (around a fork it blocks
    # signals for a moment).
    path.write_text("#!/bin/sh\n"
                    f"exec > '{record}.part'\n"
                    "while read -r key value; do\n"
                    "  case $key in SigBlk:|SigIgn:) echo \"$key $value\";; esac\n"
                    "done < /proc/$$/status\n"
                    "ls -l /proc/$$/fd\n"
                    "echo $$\n"
                    "echo END\n"
                    "exec > /dev/null\n"
                    f"mv '{record}.part' '{record}'\n"
                    "exec sleep 60\n")
    path.chmod(0o755)
    return record


def ignore_signals():
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGCHLD,
                   signal.SIGUSR1):
        signal.signal(number, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR2})


def test_player_gets_a_clean_process(suite):
    """Started from a parent that left it a file at descriptor 9 and the
    write end of a pipe, and that ignores SIGTERM and others: the player
    sees none of the descriptors, ignores and blocks no signal, and ends on
    kill -TERM; the pipe's reader sees the pipe's end while the player still
    runs."""
    case = Case(suite, "clean-player")
    case.user_folder(ini="[P]\r\nPLAYER=lister\r\nEXTENSION=m3u\r\n"
                         "CODELINE=$FULLFILENAME_\r\nCOMMANDLINE=\"$PLAYLIST_\"\r\n")
    record = fd_lister(case, "lister")
    listed = case.list_file(case.media(["a.mp3"]))
    hostname = os.open("/etc/hostname", os.O_RDONLY)
    os.dup2(hostname, 9)
    os.close(hostname)
    reader, writer = os.pipe()
    try:
        case.start(f"P:{listed}", pass_fds=(9, writer), preexec_fn=ignore_signals)
    finally:
        os.close(9)
        os.close(writer)
    case.finish()
    lines = case.recorded(record)
    pid = int(lines[-1])
    try:
        script = str(case.bin / "lister")
        others = [line for line in lines if " -> " in line and
                  int(line.split(" -> ")[0].split()[-1]) > 2 and
                  line.split(" -> ")[1] != script]
        equal(others, [], "the player's descriptors besides 0, 1, 2 and its script")
        ready, _, _ = select.select([reader], [], [], 5)
        check(ready and os.read(reader, 1) == b"", "the pipe did not end while the player ran")
        ignored = [line for line in lines if line.startswith(("SigBlk:", "SigIgn:"))]
        equal(ignored, ["SigBlk: 0000000000000000", "SigIgn: 0000000000000000"],
              "the player's blocked and ignored signals")
        os.kill(pid, signal.SIGTERM)
        wait_for(lambda: not Path(f"/proc/{pid}").exists() or
                 Path(f"/proc/{pid}/stat").read_text().split(") ")[1].startswith("Z"),
                 10, "the player to end on SIGTERM")
    finally:
        os.close(reader)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def without_proc(suite, cwd, program, started_as, *arguments):
    """A command that runs the program with /proc hidden (an empty tmpfs on
    it in a mount namespace of its own), in the folder cwd, started by the
    name started_as (its argv[0])."""
    unshare = ["unshare", "--mount"] if suite.as_root else ["unshare", "--mount", "--map-root-user"]
    return [*unshare, "sh", "-c", 'mount -t tmpfs none /proc && cd "$1" && shift && exec "$@"',
            "sh", str(cwd), "python3", "-c", "import os, sys; os.execv(sys.argv[1], sys.argv[2:])",
            str(program), started_as, *arguments]


def test_without_proc_the_program_finds_itself_by_its_name(suite):
    """/proc cannot be read: the program finds its own file, and so the
    shared data folder, by the name it was started by (a full path, or a
    bare name in PATH): a first run fills the user's folder and asks for the
    language. A configuration and a player in the current folder are never
    used, also without HOME. A name that leads to no file: a message, exit
    status 1, and nothing run or written."""
    case = Case(suite, "no-proc")
    listed = case.list_file(case.media(["a.mp3"]))
    planted = case.dir / "planted"
    planted.mkdir()
    planted_player = planted / "player"
    planted_player.write_text(f"#!/bin/sh\necho ran > '{case.logs / 'planted.ran'}'\n")
    planted_player.chmod(0o755)
    (planted / "VNTRL.INI").write_text(
        f"[mpv]\r\nPLAYER={planted_player}\r\nEXTENSION=m3u8\r\n"
        "CODELINE=$FULLFILENAME_\r\nCOMMANDLINE=\"$PLAYLIST_\"\r\n")
    shutil.copy(suite.share / "Language" / "English.LNG", planted / "Default.LNG")
    program = suite.program
    env = dict(case.env, PATH=f"{case.bin}:{program.parent}:/usr/bin:/bin")
    for started_as in (str(program), "vantorel"):
        shutil.rmtree(case.user, ignore_errors=True)
        case.start(command=without_proc(suite, planted, program, started_as, f"mpv:{listed}"),
                   env=env)
        case.screen.await_dialog("language")
        for name in ("VNTRL.INI", "Language/English.LNG"):
            equal((case.user / name).read_bytes(), (suite.share / name).read_bytes(),
                  f"{started_as}: {name}")
        case.screen.key("Escape")
        case.finish()
    homeless = {k: v for k, v in env.items() if k != "HOME"}
    for started_as, said in ((str(program), "HOME is not set"),
                             ("no-such-vantorel", "cannot find its own program file")):
        case.start(command=without_proc(suite, planted, program, started_as, f"mpv:{listed}"),
                   env=homeless)
        _, text = case.message()
        check(said in text, f"{started_as}: message {text!r}")
        case.screen.key("Return")
        output = case.finish(status=1)
        check(said in output, f"{started_as}: standard error {output!r}")
    check(not (case.logs / "planted.ran").exists(), "the player in the current folder ran")
    equal(sorted(p.name for p in planted.iterdir()), ["Default.LNG", "VNTRL.INI", "player"],
          "the current folder")


def test_no_folder_for_the_users_files(suite):
    """Without HOME, or with a folder for the user's files that cannot be
    made: a message that says so (in German where the locale is), exit
    status 1, and nothing written beside the program or in the current
    folder."""
    case = Case(suite, "no-user-folder")
    blocker = case.dir / "a-file"
    blocker.write_text("x")
    listed = case.list_file(case.media(["a.mp3"]))
    bare = {k: v for k, v in case.env.items() if k not in ("HOME", "XDG_CONFIG_HOME")}
    cases = [
        ("no HOME", bare, ["HOME is not set", "XDG_CONFIG_HOME"]),
        ("kein HOME", dict(bare, LC_ALL="de_DE.UTF-8"), ["HOME ist nicht", "XDG_CONFIG_HOME"]),
        ("below a file", dict(case.env, XDG_CONFIG_HOME=str(blocker / "config")),
         ["cannot create the folder", str(blocker / "config" / "vantorel"), "Not a directory"]),
    ]
    before = sorted(p.name for p in suite.program.parent.iterdir())
    for label, env, parts in cases:
        case.start(f"mpv:{listed}", env=env, cwd=case.music)
        _, text = case.message()
        for part in parts:
            check(part in text, f"{label}: {part!r} not in {text!r}")
        case.screen.key("Return")
        case.finish(status=1)
    equal(sorted(p.name for p in suite.program.parent.iterdir()), before, "the program's folder")
    equal(sorted(p.name for p in case.music.iterdir()), ["a.mp3"], "the current folder")
    check(not case.user.exists(), "a folder for the user's files")


def test_renames_are_flushed_with_their_folder(suite):
    """Every file the run writes (a shared file the user's folder lacks, the
    playlist) is renamed into place, and its folder flushed to the disk after
    the rename, as strace sees the run."""
    case = Case(suite, "flushed")
    case.user_folder()
    (case.user / "Language" / "Deutsch.LNG").unlink()
    mpv = case.stand_in("mpv")
    listed = case.list_file(case.media(["a.mp3"]))
    trace = case.logs / "strace.txt"
    case.start(command=["strace", "-f", "-qq", "-o", str(trace), "-e",
                        "trace=openat,fsync,close,rename,renameat,renameat2",
                        str(suite.program), f"mpv:{listed}"])
    case.finish()
    case.recorded(mpv)
    calls = [line for line in trace.read_text().splitlines() if "resumed" not in line]
    folders = {}  # open descriptor (pid, fd) -> the folder it was opened on
    pending = []  # folders renamed into and not yet flushed
    renamed = []
    for line in calls:
        pid, call = line.split(None, 1)
        opened = re.match(r'openat\(AT_FDCWD, "([^"]*)", ([A-Z_|]+)[^)]*\)\s+= (\d+)', call)
        if opened and "O_DIRECTORY" in opened.group(2):
            folders[(pid, opened.group(3))] = os.path.normpath(opened.group(1))
            continue
        moved = re.match(r'rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)"'
                         r'[^)]*\)\s+= 0', call)
        if moved:
            pending.append(os.path.dirname(os.path.normpath(moved.group(2))))
            renamed.append(os.path.basename(moved.group(2)))
            continue
        synced = re.match(r"fsync\((\d+)\)\s+= 0", call)
        if synced and (pid, synced.group(1)) in folders:
            folder = folders[(pid, synced.group(1))]
            pending = [p for p in pending if p != folder]
            continue
        closed = re.match(r"close\((\d+)\)", call)
        if closed:
            folders.pop((pid, closed.group(1)), None)
    equal(pending, [], "folders not flushed after a rename")
    equal(sorted(renamed), ["Deutsch.LNG", "VNTRLlaylist.m3u8"], "files renamed")


def test_the_screen_is_loaded_only_for_what_is_shown(suite):
    """A direct run that shows nothing opens neither the language file, the
    look file, the screen module nor the X, font and FLTK libraries; a run
    that shows a message reads the language file, loads the module from the
    installation and the message box shows."""
    case = Case(suite, "screen-module")
    case.user_folder()
    mpv = case.stand_in("mpv")
    case.stand_in("xdg-open")  # the editor that the message's OK opens
    listed = case.list_file(case.media(["a.mp3"]))
    runs = {}
    for name, mode in (("quiet", "mpv"), ("message", "NO SUCH")):
        trace = case.logs / f"strace-{name}.txt"
        case.start(command=["strace", "-f", "-qq", "-o", str(trace), "-e", "trace=openat",
                            str(suite.program), f"{mode}:{listed}"])
        if name == "message":
            case.message()
            case.screen.key("Return")
        case.finish()
        opened = re.findall(r'openat\([^"]*"([^"]*)"[^)]*\)\s+= \d+', trace.read_text())
        runs[name] = [path for path in opened
                      if re.search(r"vantorel-screen\.so|libX11|libfontconfig|libXft|"
                                   r"/Default\.LNG$|/VNTRL_Look\.INI$", path)]
    case.recorded(mpv)
    equal(runs["quiet"], [], "files opened by a run that shows nothing")
    check(any(path.endswith("/Default.LNG") for path in runs["message"]),
          f"the language file not read for a message: {runs['message']}")
    check(any(path.endswith("/lib/vantorel/screen/vantorel-screen.so") for path in runs["message"]),
          f"the installed module not opened for a message: {runs['message']}")
    check(any("libX11" in path for path in runs["message"]), "libX11 not loaded for a message")


def test_files_option_help_and_version(suite):
    """vantorel --files MODE FILE...: the named files and folders go into the
    playlist as a list file's lines would, and mpv plays them; --help prints
    the Linux usage and --version the version on standard output, without a
    window; an unusable option line shows message 1 and also writes it to
    standard error."""
    case = Case(suite, "files-option")
    case.user_folder()
    loose = case.media(["Zebra.mp3", "alpha.MP3"])
    inside = case.media(HARD_NAMES[:3], HARD_FOLDER)
    case.start("--files", "mpv", loose[0], str(case.music / HARD_FOLDER), loose[1])
    case.finish()
    want = [loose[0], loose[1], *sorted(inside, key=lambda p: Path(p).name.upper())]
    entries = m3u_entries(case.playlist("m3u8").read_bytes().decode("utf-8"))
    equal([urllib.parse.unquote(e[len("file://"):]) if e.startswith("file://") else e
           for e in entries], want, "playlist entries")
    equal(case.mpv_played(), want, "files mpv played")

    case.start("--version")
    equal(case.finish().strip(), "Vantorel 1.53", "--version")
    case.start("--help")
    usage = case.finish()
    check("vantorel --files" in usage and "%LW" in usage and "%WL" not in usage,
          f"--help is not the Linux usage: {usage!r}")

    case.start("--files", "mpv")
    _, text = case.message()
    check(text.startswith("Vantorel cannot use the parameters") and "--files mpv" in text,
          f"message 1 expected: {text!r}")
    case.screen.key("Return")
    said = case.finish()
    check("--files mpv" in said and "%LW" in said, f"message 1 not on standard error: {said!r}")


def test_desktop_entry_through_gio_launch(suite):
    """GLib's launcher starts the installed desktop entry with files, as
    every freedesktop.org file manager's Open with does: the choose box
    shows, and its mpv button plays them."""
    case = Case(suite, "desktop-entry")
    case.user_folder()
    files = case.media(["b second.mp3", "a first.mp3"])
    entry = suite.prefix / "share" / "applications" / "vantorel.desktop"
    check(entry.exists(), f"no {entry}")
    env = dict(case.env, PATH=f"{suite.prefix / 'bin'}:{case.env['PATH']}")
    case.start(command=["gio", "launch", str(entry), *files], env=env)
    case.screen.await_dialog("choose")
    time.sleep(0.3)
    case.screen.key("m")  # the mpv button's marked letter
    played = case.mpv_played()
    equal(sorted(played), sorted(files), "files mpv played")
    wait_for(lambda: not case.screen.windows(), 10, "the choose box to close")
    case.process.wait(timeout=20)


def test_double_commander_quoted_parameter_in_a_folder_with_a_space(suite):
    """Double Commander with the parameter "mpv:%L": its list file in a
    temporary folder whose path holds a space arrives as one argument (the
    quotes removed), and the run plays the files."""
    case = Case(suite, "dc-space")
    case.user_folder()
    files = case.media(["one.mp3", "two.mp3"])
    temporary = case.dir / "tmp with space"
    temporary.mkdir()
    listed = temporary / "_dc~~~.tmp"
    listed.write_text("".join(f + "\n" for f in files))
    case.start(f"mpv:{listed}")
    case.finish()
    equal(case.mpv_played(), files, "files mpv played")


def test_relative_player_path_is_below_the_program_folder(suite):
    """PLAYER=players/rec runs the file below the user's folder, never the
    one of the same path in the folder the file manager shows."""
    case = Case(suite, "relative-player")
    case.user_folder(ini="[P]\r\nPLAYER=players/rec\r\nEXTENSION=m3u\r\n"
                         "CODELINE=$FULLFILENAME_\r\n")
    records = {}
    for place in (case.user, case.dir / "shown"):
        (place / "players").mkdir(parents=True, exist_ok=True)
        records[place] = case.logs / f"{place.name}.args"
        script = place / "players" / "rec"
        script.write_text(f"#!/bin/sh\nprintf '%s\\nEND\\n' \"$1\" > '{records[place]}'\n")
        script.chmod(0o755)
    listed = case.list_file(case.media(["a.mp3"]))
    case.start(f"P:{listed}", cwd=case.dir / "shown")
    case.finish()
    equal(case.recorded(records[case.user]), [str(case.playlist("m3u"))], "the user folder's player")
    check(not records[case.dir / "shown"].exists(), "the current folder's player ran")


def test_names_that_are_no_utf8_or_hold_a_line_break(suite):
    """A Latin-1 name in the list file (Double Commander writes a name's
    bytes as they are) and a name with a line break: the mpv section's file
    URIs name both files exactly, and mpv plays both."""
    case = Case(suite, "byte-names")
    case.user_folder()
    folder = os.fsencode(case.music)
    names = [folder + b"/caf\xe9.mp3", folder + b"/new\nline.mp3"]
    case.music.mkdir(exist_ok=True)
    for name in names:
        shutil.copy(suite.tone, name)
    listed = case.dir / "list.txt"
    listed.write_bytes(names[0] + b"\n")
    case.start(f"mpv:{listed}")
    case.finish()
    playlist = case.playlist("m3u8").read_bytes()
    check(b"caf%E9.mp3" in playlist, f"the raw byte not in the URI: {playlist!r}")
    equal([os.fsencode(p) for p in case.mpv_played()], [names[0]], "the Latin-1 name played")
    # The line break, as the walk of its folder finds it (a new playlist: no
    # question about the old one).
    case.playlist("m3u8").unlink()
    listed.write_bytes(folder + b"\n")
    case.start(f"mpv:{listed}")
    case.finish()
    check(b"new%0Aline.mp3" in case.playlist("m3u8").read_bytes(), "the line break not encoded")
    equal(sorted(os.fsencode(p) for p in case.mpv_played()), sorted(names), "both played")


def test_quotes_in_the_program_folder_reach_the_player_and_the_editor(suite):
    """A portable program folder named q "x" dir: the player gets the
    playlist's path, and the editor the configuration's, each as one exact
    argument."""
    case = Case(suite, "quoted-folder")
    folder = case.dir / 'q "x" dir'
    folder.mkdir()
    shutil.copy(suite.program, folder / "vantorel")
    # The screen module goes with the program, as in every portable folder.
    shutil.copy(next(suite.prefix.glob("lib*/**/vantorel-screen.so")), folder)
    shutil.copytree(suite.share / "Language", folder / "Language")
    shutil.copy(suite.share / "Language" / "English.LNG", folder / "Default.LNG")
    shutil.copy(suite.share / "VNTRL_Look.INI", folder / "VNTRL_Look.INI")
    (folder / "VNTRL.INI").write_text("[P]\r\nPLAYER=player\r\nEXTENSION=m3u\r\n"
                                      "CODELINE=$FULLFILENAME_\r\n")
    player = case.stand_in("player")
    editor = case.stand_in("xdg-open")
    listed = case.list_file(case.media(["a.mp3"]))
    case.start(command=[str(folder / "vantorel"), f"P:{listed}"])
    case.finish()
    equal(case.recorded(player), [str(folder / "VNTRLlaylist.m3u")], "the player's argument")
    case.start(command=[str(folder / "vantorel"), f"NO SUCH:{listed}"])
    case.message()
    case.screen.key("Return")
    case.finish()
    equal(case.recorded(editor), [str(folder / "VNTRL.INI")], "the editor's argument")


TESTS = [
    test_direct_run_mpv_plays_hard_names,
    test_choose_box_geometry_colours_and_click,
    test_choose_box_placed_by_the_look_file,
    test_choose_box_keyboard,
    test_minimised_option_reaches_mpv,
    test_first_run_asks_for_the_language,
    test_writing_mode_question_add,
    test_configuration_error_opens_the_editor,
    test_player_that_cannot_run,
    test_bad_list_files,
    test_file_manager_list_formats,
    test_every_sample_section_plays,
    test_mpv_record_holds_when_the_script_lags,
    test_player_gets_a_clean_process,
    test_without_proc_the_program_finds_itself_by_its_name,
    test_no_folder_for_the_users_files,
    test_renames_are_flushed_with_their_folder,
    test_the_screen_is_loaded_only_for_what_is_shown,
    test_files_option_help_and_version,
    test_desktop_entry_through_gio_launch,
    test_double_commander_quoted_parameter_in_a_folder_with_a_space,
    test_relative_player_path_is_below_the_program_folder,
    test_names_that_are_no_utf8_or_hold_a_line_break,
    test_quotes_in_the_program_folder_reach_the_player_and_the_editor,
]


def main():
    parser = harness_arguments(argparse.ArgumentParser())
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    suite = Suite(args)

    def said_by_the_program():
        # Nothing of a failed test may stay on the screen or run on.
        for said in suite.end_leftovers():
            print(f"     the program said: {said}", flush=True)
    return run_tests(TESTS, args.names, lambda test: test(suite),
                     after_failure=said_by_the_program, after_each=suite.end_leftovers)


if __name__ == "__main__":
    sys.exit(main())
