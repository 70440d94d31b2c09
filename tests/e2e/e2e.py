#!/usr/bin/env python3
"""End-to-end tests of Vantorel.exe under Wine, driven by uiauto.exe.

Started by run-e2e.sh, which provides the X server and the Wine prefix
(DISPLAY, WINEPREFIX). Every test lays out a program folder in the prefix's
drive C, describes the same machine to vantorel-sim, and runs the real
program: each message box and dialog that the simulator's transcript shows
must appear on the screen with the same texts, identifiers and pixel
rectangles, is answered in the same way, and the files written and the
processes started afterwards must be those of the transcript. Each test also
checks the outcome it is about with literal expectations of its own.

Prints one line per test and a closing "N passed, M failed".
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from collections.abc import MutableMapping
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "cmake")]
from delay_imports import Image, read_delay_imports  # noqa: E402
from e2e_common import (TITLE, Failure, capture, check, colorref_rgb, equal,  # noqa: E402
                        harness_arguments, retry, run_simulator, run_tests, screen_pixels,
                        wait_for)
from wineui import (drive_c, free_client_point, host_path, program_exit,  # noqa: E402
                    set_machine_values, start_uiauto, text_by_mark)

WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
WS_GROUP = 0x00020000
WS_TABSTOP = 0x00010000
WS_EX_DLGMODALFRAME = 0x1
STARTF_USESHOWWINDOW = 0x1

# Button and combo box styles a control of each kind must have.
KIND_STYLES = {
    "label": ("static", 0x1F, 0x0),              # SS_LEFT
    "button": ("button", 0xF, 0x0),              # BS_PUSHBUTTON
    "defaultButton": ("button", 0xF, 0x1),       # BS_DEFPUSHBUTTON
    "groupBox": ("button", 0xF, 0x7),            # BS_GROUPBOX
    "radio": ("button", 0xF, 0x9),               # BS_AUTORADIOBUTTON
    "dropDown": ("combobox", 0x103, 0x3),        # CBS_DROPDOWNLIST, not CBS_SORT
}


class Files(MutableMapping):
    """Windows path -> bytes. Paths compare without regard to case, as on
    Windows, and keep the case they were first stored with."""

    def __init__(self, items=()):
        self._items = {}
        self.update(items)

    def __getitem__(self, key):
        return self._items[key.lower()][1]

    def __setitem__(self, key, value):
        original = self._items.get(key.lower(), (key, None))[0]
        self._items[key.lower()] = (original, value)

    def __delitem__(self, key):
        del self._items[key.lower()]

    def __iter__(self):
        return iter([original for original, _ in self._items.values()])

    def __len__(self):
        return len(self._items)


# ---------------------------------------------------------------------------
# The machine


class Harness:
    def __init__(self, args):
        self.windows_build = Path(args.windows_build)
        self.sim = Path(args.sim)
        self.display = args.display
        self.artifacts = Path(args.artifacts) if args.artifacts else None
        self.drive_c = drive_c()
        self.ua = start_uiauto(self.windows_build)
        set_machine_values(self.ua)
        self.system = self.ua("system")
        self.send_to = self.ua("sendto")["path"]
        self.code_page = f"cp{self.system['acp']}"

    def host(self, windows_path):
        return host_path(windows_path)

    def encode(self, text):
        return text.encode(self.code_page)

    def pixel(self, x, y):
        got = screen_pixels(self.display, x, y, 1, 1)
        check(len(got) == 1, f"no pixel read at {x}, {y}")
        return got[0]

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as a set of (r, g, b)."""
        return set(screen_pixels(self.display, x, y, width, height))

    def screenshot(self, name):
        if self.artifacts:
            capture(self.display, self.artifacts / f"{name}.png")


class Case:
    """A program folder (C:\\vt\\NAME\\ unless another is given) with the
    program, a stand-in player and the files of one test, described alike to
    Wine and to the simulator. short_names: the simulator gets every entry's
    short name as Wine gives it."""

    def __init__(self, h, name, folder=None, short_names=False):
        self.h = h
        self.name = name
        self.folder = folder or f"C:\\vt\\{name}\\"
        self.short_names = short_names
        self.roots = [self.folder]
        self.files = Files()  # Windows path -> bytes
        self.binaries = {}    # Windows path -> host file to copy
        self.attributes = {}  # Windows path -> letters of R, H, S, A
        self.links = {}       # Windows path -> the target of a symbolic link there
        shutil.rmtree(h.host(self.folder), ignore_errors=True)
        self.binary("Vantorel.exe", h.windows_build / "Vantorel.exe")
        self.player = self.binary("fakeplayer.exe", h.windows_build / "fakeplayer.exe")

    def path(self, name):
        return name if re.match(r"^[A-Za-z]:\\", name) else self.folder + name

    def add(self, name, content=b"", attributes=""):
        path = self.path(name)
        self.files[path] = self.h.encode(content) if isinstance(content, str) else content
        if attributes:
            self.attributes[path] = attributes
        return path

    def binary(self, name, source):
        path = self.path(name)
        self.binaries[path] = source
        return path

    def root(self, folder):
        shutil.rmtree(self.h.host(folder), ignore_errors=True)
        self.roots.append(folder)

    @property
    def program(self):
        return self.folder + "Vantorel.exe"

    def command(self, argument):
        return f'"{self.program}" {argument}'

    def lay_out(self):
        for root in self.roots:
            shutil.rmtree(self.h.host(root), ignore_errors=True)
        for path, content in self.files.items():
            target = self.h.host(path)
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(content)
        for path, source in self.binaries.items():
            target = self.h.host(path)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(source, target)
        for path, letters in self.attributes.items():
            value = sum({"R": 1, "H": 2, "S": 4, "A": 0x20}[c] for c in letters)
            self.h.ua("setattributes", path, value)
        # Links are made on the host, where Wine sees them as folders; the
        # simulator knows nothing of them.
        for path, target in self.links.items():
            link = self.h.host(path.rstrip("\\"))
            link.parent.mkdir(parents=True, exist_ok=True)
            os.symlink(target, link)

    def adopt(self, files):
        """Takes the files a run left as the starting state of the next."""
        for path, content in files.items():
            binary = any(path.lower() == b.lower() for b in self.binaries)
            if not binary and not path.lower().endswith(".exe.out"):
                self.files[path] = content

    def snapshot(self):
        """Every file below the case's roots: Windows path -> bytes."""
        files = Files()
        for root in self.roots:
            base = self.h.host(root)
            for found in base.rglob("*"):
                if found.is_file():
                    rel = found.relative_to(self.h.drive_c)
                    files["C:\\" + "\\".join(rel.parts)] = found.read_bytes()
        return files

    def scenario(self, command_line, answers):
        """The simulator's description of this machine. Files are listed in
        the order in which Wine's FindFirstFile returns them. With short
        names, the folders above the files are listed too (a path ending with
        a backslash), each entry with the last name of Wine's short path."""
        all_paths = list(self.files) + list(self.binaries)
        if self.short_names:
            folders = set()
            for path in all_paths:
                parts = path.split("\\")
                folders.update("\\".join(parts[:n]) + "\\" for n in range(2, len(parts)))
            all_paths += sorted(folders, key=str.lower)
        order = {}
        parents = {p.rstrip("\\").rsplit("\\", 1)[0] for p in all_paths}
        for folder in parents:
            names = self.h.ua("list", folder + "\\*")["names"]
            for index, name in enumerate(names):
                order[(folder.lower(), name.lower())] = index

        def key(path):
            folder, name = path.rstrip("\\").rsplit("\\", 1)
            return folder.lower(), order.get((folder.lower(), name.lower()), 1 << 30)

        entries = []
        for path in sorted(all_paths, key=key):
            if path == self.program:
                continue  # the simulator lists the program by itself
            entry = {"path": path}
            if not path.endswith("\\"):
                entry["hex"] = self.files.get(path, b"").hex()
            if path in self.attributes:
                entry["attributes"] = self.attributes[path]
            if self.short_names:
                short = self.h.ua("shortpath", path)["path"]
                check(short is not None, f"Wine gives no short path for {path}")
                entry["shortName"] = short.rstrip("\\").rsplit("\\", 1)[1]
            entries.append(entry)
        system = self.h.system
        registry = {"ProgramFilesDir": system["programFilesDir"], "InstallDir": system["installDir"]}
        return {
            "commandLine": command_line,
            "program": self.program,
            "codePage": system["acp"],
            "registry": registry,
            "windowsFolder": system["windowsFolder"],
            "systemFolder": system["systemFolder"],
            "workArea": system["workArea"],
            "sendToFolder": self.h.send_to,
            "files": entries,
            "answers": answers,
        }


# ---------------------------------------------------------------------------
# Comparing what Wine shows with the simulator's transcript


def mul_div(a, b, c):
    return (a * b + c // 2) // c


def expected_font(h, font):
    if font.get("points"):
        return font["face"], -mul_div(font["points"], h.system["dpi"], 72)
    return font["face"], font["cellHeight"]


def check_font(h, got, want, what):
    check(isinstance(got, dict) and "face" in got, f"{what}: font unreadable: {got!r}")
    face, height = expected_font(h, want)
    equal((got["face"], got["height"]), (face, height), f"{what}: font face and height")
    equal((got["width"], got["escapement"], got["orientation"], got["weight"], got["italic"],
           got["underline"], got["strikeOut"]), (0, 0, 0, 0, 0, 0, 0), f"{what}: font attributes")
    equal(got["charSet"], 1, f"{what}: DEFAULT_CHARSET")
    if "cellHeight" in want:
        equal((got["outPrecision"], got["clipPrecision"], got["quality"], got["pitchAndFamily"]),
              (3, 2, 1, 0x10 | 2),
              f"{what}: OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, FF_ROMAN|VARIABLE_PITCH")


def check_dialog(h, window, event):
    name = event["name"]
    equal(window["title"], event["title"], f"{name}: title")
    equal(window["client"], event["client"], f"{name}: client size")
    style = window["style"]
    check(style & WS_POPUP and style & WS_CAPTION == WS_CAPTION, f"{name}: not a pop-up with caption")
    check(not style & WS_SYSMENU, f"{name}: has a system menu")
    check(not style & WS_THICKFRAME, f"{name}: has a sizing border")
    check(window["exStyle"] & WS_EX_DLGMODALFRAME, f"{name}: no dialog frame")
    check(not window["owner"], f"{name}: has an owner")
    x, y, width, height = window["windowRect"]
    if event["position"] == "centred":
        left, top, right, bottom = h.system["workArea"]
        equal([x, y], [left + (right - left - width) // 2, top + (bottom - top - height) // 2],
              f"{name}: centred position")
    else:
        equal([x, y], event["position"], f"{name}: position")
    check_font(h, window["font"], event["font"], f"{name}: window font")

    controls = window["controls"]
    equal(len(controls), len(event["controls"]), f"{name}: number of controls")
    for got, want in zip(controls, event["controls"]):
        what = f"{name}: control {want['id']} {want['text']!r}"
        equal(got["id"], want["id"], f"{what}: id (creation order)")
        cls, mask, value = KIND_STYLES[want["kind"]]
        equal(got["class"].lower(), cls, f"{what}: class")
        equal(got["style"] & mask, value, f"{what}: style of kind {want['kind']}")
        if want["kind"] == "dropDown":
            # Wine's CB_GETDROPPEDCONTROLRECT gives the list's own height from
            # the control's top; the closed field lies above the list.
            x, y, width, list_height = got["dropped"]
            equal([x, y, width, got["rect"][3] + list_height], want["rect"],
                  f"{what}: rectangle with the opened list")
            equal(got["rect"][:3], want["rect"][:3], f"{what}: closed rectangle")
            equal(got["items"], want.get("items", []), f"{what}: entries")
            equal(got["selection"], -1, f"{what}: selection")
        else:
            equal(got["text"], want["text"], f"{what}: text")
            equal(got["rect"], want["rect"], f"{what}: rectangle")
        equal(bool(got["style"] & WS_GROUP), bool(want.get("groupStart")), f"{what}: WS_GROUP")
        equal(bool(got["style"] & WS_TABSTOP), bool(want.get("tabStop")), f"{what}: WS_TABSTOP")
        if want["kind"] == "radio":
            equal(got["checked"], 1 if want.get("checked") else 0, f"{what}: checked")
        check_font(h, got["font"], want.get("font", event["font"]), f"{what}")


BOX_BUTTONS = {0: [(1, "OK")], 48: [(1, "OK")], 64: [(1, "OK")], 4: [(6, "&Yes"), (7, "&No")]}


def check_message_box(box, event):
    # An empty title shows the system's default caption.
    equal(box["title"], event["title"] or "Error", "message box title")
    equal(box["text"], event["text"], "message box text")
    equal([(b["id"], b["text"]) for b in box["buttons"]], BOX_BUTTONS[event["style"]],
          f"buttons of message box style {event['style']}")
    equal(box["icon"] is not None, event["style"] & 0xF0 != 0,
          f"icon of message box style {event['style']}")


# ---------------------------------------------------------------------------
# Running the real program


def program_of(command_line):
    if command_line.startswith('"'):
        end = command_line.find('"', 1)
        return command_line[1:end] if end > 0 else command_line[1:]
    return command_line.split(" ", 1)[0]


def perform(h, action, event, close_with):
    ua = h.ua
    if "select" in action:
        list_id = next(c["id"] for c in event["controls"] if c["kind"] == "dropDown")
        ua("select", list_id, action["select"])
    elif "click" in action:
        ua("click", action["click"])
    elif "key" in action:
        ua(close_with.get("keys", "input"), action["key"].lower())
    elif action.get("close"):
        ua(close_with.get("close", "sysclose"))
    else:
        raise Failure(f"unknown action {action!r}")


def host_wine(program):
    """The Wine loader that runs a program file itself: Debian's wine is the
    32-bit one, which hands a 64-bit program over to the shell."""
    wine64 = Path("/usr/lib/wine/wine64")
    if Image(Path(program).read_bytes()).pointer == 8 and wine64.exists():
        return str(wine64)
    return "wine"


def run(h, case, argument, answers, during=None, close_with=None, current_folder=None, gone=()):
    """Runs the program with the case's folder and the given command-line
    argument, against both the simulator and Wine (in current_folder, when
    given, as the file manager starts it in the folder it shows). gone: files
    that the real program removes although the simulator keeps them (what
    runs killed while writing left). Returns the simulator's transcript and
    the files after the run."""
    ua = h.ua
    close_with = close_with or {}
    command_line = case.command(argument)
    case.lay_out()
    transcript = run_simulator(h.sim, case.scenario(command_line, answers))
    before = case.snapshot()

    ui_events = [e for e in transcript if e["event"] in ("messagebox", "dialog")]
    if len(case.program) >= 260:
        # Wine's CreateProcess cannot start a program by a path this long, and
        # by its short form the program would take the short path as its own:
        # Wine's loader starts it from its file on the host, as a shell would.
        check(not ui_events and current_folder is None, "a long program path runs without a window")
        done = subprocess.run([host_wine(h.host(case.program)), str(h.host(case.program)), argument],
                              capture_output=True, timeout=60)
        equal((done.returncode, done.stderr[-300:]), (0, done.stderr[-300:]), "exit code")
        return transcript, check_effects(h, case, transcript, before, gone)
    ua("start", command_line, *([current_folder] if current_folder else []))
    for index, event in enumerate(ui_events):
        answer = answers[index] if index < len(answers) else None
        if event["event"] == "messagebox":
            ua("window", "#32770", "", 20000)
            # The editor opens only after the user has closed the message.
            no_editor = ua("find", "Notepad", "", 0, expect_ok=False)
            check(not no_editor["ok"], "a text editor is open while a message box shows")
            box = ua("messagebox")
            check_message_box(box, event)
            if during:
                during(index, event, box)
            button = answer["messagebox"] if answer else (6 if event["style"] == 4 else 1)
            ua("click", button)
            ua("gone", 10000)
        else:
            window = ua("window", "VantorelDialog", "", 20000)
            h.screenshot(f"{case.name}-{index}-{event['name']}")
            check_dialog(h, window, event)
            if during:
                during(index, event, window)
            actions = answer["actions"] if answer else [{"close": True}]
            for number, action in enumerate(actions):
                perform(h, action, event, close_with)
                if number < len(actions) - 1:
                    time.sleep(0.3)
                    ua("dump")  # still open
            ua("gone", 10000)
        windows = ua("windows")["windows"]
        check(all(w["class"] in ("#32770", "VantorelDialog") for w in windows),
              f"unexpected windows: {windows}")
    def no_window_left():
        if ua("windows")["windows"]:
            shown = ua("window", "*", "", 0)
            detail = ua("messagebox")["text"] if shown["class"] == "#32770" else shown["title"]
            raise Failure(f"unexpected window {shown['class']} {detail!r}")
    equal(program_exit(ua, 20, between=no_window_left), 0, "exit code")
    after = check_effects(h, case, transcript, before, gone)
    return transcript, after


def check_effects(h, case, transcript, before, gone=()):
    """Files and processes after the run are those of the transcript, and
    nothing else changed (no temporary file left behind) but the files
    expected to be gone."""
    ua = h.ua
    expected = Files(before)
    for path in gone:
        del expected[path]
    shortcuts = set()  # files whose content is the system's (a shortcut's)
    for event in transcript:
        if event["event"] == "write" and event["ok"]:
            expected[event["path"]] = bytes.fromhex(event["hex"])
        elif event["event"] == "copy" and event["ok"]:
            expected[event["to"]] = expected[event["from"]]
        elif event["event"] == "shortcut" and event["ok"]:
            expected[event["path"]] = None
            shortcuts.add(event["path"].lower())
        elif event["event"] == "delete" and event["ok"]:
            del expected[event["path"]]
    for event in transcript:
        if event["event"] != "start":
            continue
        program = program_of(event["commandLine"])
        if program.lower().endswith("notepad.exe"):
            check_editor(h, event["commandLine"])
        elif event["started"]:
            record = program + ".out"
            wait_for(h.host(record).exists, 15, f"{record} to appear", interval=0.05)
            content = h.host(record).read_bytes()
            show, flags, command_line = content.split(b"\r\n", 2)
            equal(command_line.decode("utf-8"), event["commandLine"], "player command line")
            equal(int(show), event["show"], "player show state")
            equal(int(flags) & STARTF_USESHOWWINDOW, STARTF_USESHOWWINDOW, "STARTF_USESHOWWINDOW")
            expected[record] = content
    time.sleep(0.2)
    after = case.snapshot()
    for path in sorted(set(after) | set(expected), key=str.lower):
        equal(path in after, path in expected, f"{path} exists")
        if path in expected and path.lower() not in shortcuts:
            equal(after[path], expected[path], f"content of {path}")
    for number, event in enumerate(transcript):
        rewritten = any(e["event"] == "write" and e["path"] == event.get("path")
                        for e in transcript[number:])
        if event["event"] == "clearAttributes" and not rewritten:
            value = ua("attributes", event["path"])["attributes"]
            # Wine reports every regular file with the archive attribute, so
            # only read-only, hidden and system can be seen cleared.
            check(value is not None and value & 0x07 == 0, f"attributes of {event['path']}: {value}")
    return after


def check_editor(h, command_line):
    ua = h.ua
    equal(command_line.split(" ", 1)[0], "Notepad.exe", "editor command")
    path = command_line.split(" ", 1)[1]
    check(path.startswith('"') and path.endswith('"'), f"editor path not quoted: {path}")
    path = path[1:-1]
    name = path.rsplit("\\", 1)[1]
    editor = ua("find", "Notepad", name, 20000)
    check(editor["title"].startswith(name), f"editor title {editor['title']!r} names {name}")
    text = next(c["text"] for c in editor["controls"] if c["class"].lower() == "edit")
    equal(text, text_by_mark(h.host(path).read_bytes(), h.code_page)[0], "text in the editor")
    ua("close")
    ua("gone", 10000)


def messages(transcript):
    return [(e["text"], e["title"], e["style"]) for e in transcript if e["event"] == "messagebox"]


def starts(transcript):
    return [(e["commandLine"], e["show"]) for e in transcript if e["event"] == "start"]


# ---------------------------------------------------------------------------
# Test material

LANGUAGE = "\r\n".join([
    "1=The command line [^COMMANDLINE^] is not understood.",
    "2=[^VNTRL.INI^] is missing in [^CURFOLDER^].",
    "3=No player to show.",
    "14=There is no section [^CHOSENPLAYER^].",
    "22=No file for [^CHOSENPLAYER^] ([^INI_FILTER^]).",
    "23=The playlist exists already. What shall I do?",
    "24=New playlist", "25=Add to it", "26=Stop",
    "27=Playlist", "30=Player window", "31=As set", "32=Minimized", "33=Normal",
    "36=Filter", "37=Player's filter", "38=All files",
    "40=Order", "41=As selected", "42=Shuffled",
    "63=[^PLAYLIST^] was not written for [^CHOSENPLAYER^].",
    "64=[^NUMBER^] folders listed in part, first [^FOLDER^].",
    "65=[^PLAYLIST^] could not be read for [^CHOSENPLAYER^].",
]) + "\r\n"


def basic_case(h, name, ini, look="", language=LANGUAGE):
    case = Case(h, name)
    case.add("Default.LNG", language)
    case.add("VNTRL_Look.INI", look)
    case.add("VNTRL.INI", ini)
    return case


def player_section(name, player, extension="m3u", extra=""):
    return (f"[{name}]\r\nPLAYER={player}\r\nEXTENSION={extension}\r\n"
            f"CODELINE=$FULLFILENAME_\r\n{extra}")


TESTS = []


def test(function):
    TESTS.append(function)
    return function


@test
def program_is_a_self_contained_gui_executable(h):
    """Vantorel.exe is a GUI program that needs no DLL beyond Windows' own,
    calls only the wide functions of the system where texts cross, and
    carries its version."""
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(h.windows_build / "Vantorel.exe")],
                         capture_output=True, text=True, check=True).stdout
    dlls = sorted(d.lower() for d in re.findall(r"DLL Name: (\S+)", out))
    # The registry functions come from kernelbase.dll at run time (advapi32.dll
    # only on systems older than Windows 8), so that a run loads no more.
    equal(dlls, ["kernel32.dll", "msvcrt.dll"], "DLLs loaded at the start")
    # The window DLLs are loaded when the first window or message box shows:
    # a run that shows none does without them.
    delayed = read_delay_imports(h.windows_build / "Vantorel.exe")
    equal(sorted(dll for dll, _ in delayed), ["gdi32.dll", "ole32.dll", "shell32.dll", "user32.dll"],
          "DLLs loaded at the first window, or for the Send To shortcuts")
    broken = [f for _, names in delayed for f, at_stub in names if not at_stub]
    equal(broken, [], "delay-imported functions whose slot leads nowhere")
    functions = re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", out, re.M)
    functions += [f for _, names in delayed for f, _ in names]
    check({"GetCommandLineW", "CreateProcessW", "MessageBoxW"} <= set(functions),
          f"wide functions among the imports: {functions}")
    # ANSI variants end in A. The x86_64 build imports none; the i686 one
    # gets GetModuleHandleA and LoadLibraryA from GCC's start-up code, which
    # registers the unwind tables with ASCII names of its own.
    start_up = ["GetModuleHandleA", "LoadLibraryA"] if "file format pei-i386" in out else []
    equal(sorted(f for f in functions if f.endswith("A")), start_up, "ANSI functions imported")
    check("(Windows GUI)" in out, "not a GUI program")
    tools = h.drive_c / "vt-tools"
    shutil.copy(h.windows_build / "Vantorel.exe", tools / "Vantorel.exe")
    version = h.ua("version", r"C:\vt-tools\Vantorel.exe")
    equal((version["fileVersion"], version["productName"]), ("1.53", "Vantorel"), "version resource")


@test
def bad_command_line_shows_message_1(h):
    case = basic_case(h, "bad command line", player_section("Tune", "x.exe") + "BUTTON_DISPLAY=1\r\n")
    case.lay_out()
    for argument, shown in [("  [CHOOSE]  ", "[CHOOSE]"),
                            (r"Tune:C:\a/b/c.ini", r"Tune:C:\a/b/c.ini")]:
        transcript, after = run(h, case, argument, [{"messagebox": 1}])
        equal(messages(transcript),
              [(f"The command line {shown} is not understood.", TITLE, 64)], "messages")
        equal(starts(transcript), [], "processes started")


@test
def configuration_error_opens_the_named_file_in_notepad(h):
    """A missing player section is reported, then the configuration file
    named on the command line (in a folder with a space) opens in Notepad."""
    case = basic_case(h, "config error", player_section("Tune", "x.exe"))
    other = case.add("Other Setup.INI", player_section("Alpha", "y.exe") + "; not the default\r\n")
    listing = case.add("list.txt", case.folder + "a.mp3\r\n")
    case.add("a.mp3")
    # A "Notepad.exe" in the folder the file manager shows must not be the
    # editor that runs: had it run, it would leave its record file there.
    downloads = case.folder + "Downloads"
    case.binary("Downloads\\Notepad.exe", h.windows_build / "fakeplayer.exe")
    transcript, _ = run(h, case, f"Missing Player:{listing}/Other Setup.INI", [{"messagebox": 1}],
                        current_folder=downloads)
    equal(messages(transcript), [("There is no section MISSING PLAYER.", TITLE, 64)], "messages")
    equal(starts(transcript), [(f'Notepad.exe "{other}"', 1)], "editor start")


@test
def missing_look_file_notice_has_the_default_caption(h):
    """Message 4 (no look file) is a plain box without a title of the
    program's own; the run goes on with the built-in look."""
    case = Case(h, "no look")
    case.add("Default.LNG", LANGUAGE + "4=The look file is missing.\r\n")
    case.add("VNTRL.INI", player_section("Tune", case.player))
    listing = case.add("list.txt", "C:\\a.mp3\r\n")
    transcript, _ = run(h, case, f"Tune:{listing}", [{"messagebox": 1}])
    equal(messages(transcript), [("The look file is missing.", "", 0)], "messages")
    equal(len(starts(transcript)), 1, "player started")


@test
def direct_run_writes_playlist_and_starts_player(h):
    """Direct runs: the playlist replaces a read-only old one, the player
    from %PROGRAM FILES% (32-bit registry view) gets its expanded command line
    and show state; a UTF-16 playlist carries a non-ASCII name."""
    program_files = r"C:\Program Files (x86)\Vantorel E2E" + "\\"
    for name, extension, extra, show in [
            ("direct ansi", "m3u", "FIRSTLINE=#EXTM3U\r\nFILTER=mp3; wav\r\nWINDOWSTATE=3\r\n"
             "COMMANDLINE=/open \"$PLAYLIST_\" /from %SYSTEM%\r\n", 3),
            ("direct utf16", "pls", "UNICODE=1\r\nWINDOWSTATE=6\r\n", 6)]:
        case = Case(h, name)
        case.root(program_files + name)
        player = case.binary(program_files + name + r"\fakeplayer.exe",
                             h.windows_build / "fakeplayer.exe")
        case.add("Default.LNG", LANGUAGE)
        case.add("VNTRL_Look.INI", "")
        case.add("VNTRL.INI", player_section(
            "Tune Box", f"%PROGRAM FILES%\\Vantorel E2E\\{name}\\fakeplayer.exe", extension, extra))
        music = case.folder + "music\\"
        case.add(music + "one.mp3")
        case.add(music + "Caf\u00e9 two.wav")
        case.add(music + "skip.txt")
        case.add(music + "deep\\three.mp3")
        listing = case.add("list.txt", f"{music}one.mp3\r\n{music}deep\\\r\n{music}Caf\u00e9 two.wav\r\n"
                           f"{music}skip.txt\r\n")
        playlist = case.add(f"VNTRLlaylist.{extension}", "old entry\r\n", attributes="R")
        transcript, after = run(h, case, f"tune box:{listing}", [])
        equal(messages(transcript), [], "messages")
        if name == "direct ansi":
            equal(after[playlist],
                  h.encode(f"#EXTM3U\r\n{music}one.mp3\r\n{music}Caf\u00e9 two.wav\r\n"
                           f"{music}deep\\three.mp3\r\n"), "playlist: listed files, then folders")
            equal(starts(transcript),
                  [(f'"{player}" /open "{playlist}" /from C:\\windows\\system32', show)], "start")
        else:
            text = "".join(f"{music}{n}\r\n" for n in ("one.mp3", "Caf\u00e9 two.wav", "skip.txt",
                                                       "deep\\three.mp3"))
            equal(after[playlist], b"\xff\xfe" + text.encode("utf-16-le"), "UTF-16 playlist")
            equal(starts(transcript), [(f'"{player}" "{playlist}"', show)], "start")


@test
def writing_mode_question(h):
    """The question renders as described, ignores Escape, answers Enter with
    button 101 (new playlist); the close command stops without writing."""
    case = Case(h, "question")
    case.add("Default.LNG", LANGUAGE)
    case.add("VNTRL_Look.INI", "MESSAGEBOX_DEFAULT_FONTNAME=Courier New\r\nMESSAGEBOX_DEFAULT_FONTSIZE=9\r\n")
    case.add("VNTRL.INI", player_section("Ask", case.player, extra="WRITINGMODE=2\r\n"))
    case.add("a.mp3")
    listing = case.add("list.txt", case.folder + "a.mp3\r\n")
    playlist = case.add("VNTRLlaylist.m3u", "C:\\old.mp3\r\n")
    for actions, content, started in [
            ([{"key": "Escape"}, {"key": "Enter"}], case.folder + "a.mp3\r\n", True),
            ([{"close": True}], "C:\\old.mp3\r\n", False),
            ([{"click": 102}], "C:\\old.mp3\r\n" + case.folder + "a.mp3\r\n", True)]:
        transcript, after = run(h, case, f"Ask:{listing}", [{"dialog": "question", "actions": actions}])
        dialogs = [e for e in transcript if e["event"] == "dialog"]
        equal([d["name"] for d in dialogs], ["question"], "dialogs")
        equal(dialogs[0]["font"], {"face": "Courier New", "points": 9}, "question font")
        equal(after[playlist], h.encode(content), f"playlist after {actions}")
        equal(len(starts(transcript)), 1 if started else 0, "player started")


@test
def first_run_language_selection(h):
    """No Default.LNG: the language dialog; Alt+F4 shows it again, OK without
    a choice asks for one, then the chosen language and its look file are put
    in place and the run goes on. A second run asks nothing."""
    case = Case(h, "language")
    for source in sorted((ROOT / "package" / "Language").iterdir()):
        case.add("Language\\" + source.name, source.read_bytes())
    case.add("VNTRL.INI", player_section("Tune", case.player))
    case.add("a.mp3")
    listing = case.add("list.txt", case.folder + "a.mp3\r\n")
    languages = sorted(p.stem for p in (ROOT / "package" / "Language").glob("*.LNG"))
    check("Deutsch" in languages, f"package languages: {languages}")
    answers = [
        {"dialog": "language", "actions": [{"select": "Deutsch"}, {"close": True}]},
        {"dialog": "language", "actions": [{"click": 1}]},
    ]
    transcript, after = run(h, case, f"Tune:{listing}", answers, close_with={"close": "altf4"})
    dialogs = [e for e in transcript if e["event"] == "dialog"]
    equal([(d["name"], d["result"]) for d in dialogs], [("language", 0), ("language", 1)],
          "dialogs and results")
    equal(dialogs[0]["controls"][2]["items"], languages, "languages offered")
    equal(after[case.folder + "Default.lng"], case.files[case.folder + "Language\\Deutsch.LNG"],
          "Default.lng")
    equal(after[case.folder + "VNTRL_Look.INI"], case.files[case.folder + "Language\\Deutsch.cfg"],
          "look file")
    equal(len(starts(transcript)), 1, "player started")

    # Enter (OK, as the dialog has no default button) without a choice,
    # then Escape (Cancel): nothing is copied.
    first_run_after = after
    case2 = Case(h, "language cancel")
    case2.files.update({k.replace(case.folder, case2.folder): v for k, v in case.files.items()
                        if "\\Language\\" in k})
    case2.add("VNTRL_Look.INI", "CHOOSEBOX_BG_COLOR=FFFFFF\r\n")
    transcript, after = run(h, case2, "Tune:x.txt", [
        {"dialog": "language", "actions": [{"key": "Enter"}]},
        {"messagebox": 1},
        {"dialog": "language", "actions": [{"key": "Escape"}]}])
    equal(messages(transcript), [("Select a Language!   ", TITLE, 64)], "messages")
    check(case2.folder + "Default.lng" not in after, "Default.lng written after Cancel")

    # The second run of the first case goes straight to the player.
    case.adopt(first_run_after)
    transcript, _ = run(h, case, f"Tune:{listing}", [])
    equal([e["event"] for e in transcript if e["event"] in ("dialog", "messagebox")], [],
          "second run: dialogs")


@test
def failed_playlist_write_leaves_nothing_behind(h):
    """A playlist that cannot be written (a folder stands at its path) leaves
    no temporary file, is told with the exclamation icon, and the player
    still starts."""
    case = Case(h, "write fails")
    case.add("Default.LNG", LANGUAGE)
    case.add("VNTRL_Look.INI", "")
    case.add("VNTRL.INI", player_section("Tune", case.player))
    case.add("VNTRLlaylist.m3u\\keep.txt", "a folder at the playlist's path")
    listing = case.add("list.txt", "C:\\a.mp3\r\n")
    transcript, after = run(h, case, f"Tune:{listing}", [{"messagebox": 1}])
    writes = [e for e in transcript if e["event"] == "write"]
    equal([(w["path"], w["ok"]) for w in writes], [(case.folder + "VNTRLlaylist.m3u", False)],
          "failed write")
    equal(messages(transcript), [(f"{case.folder}VNTRLlaylist.m3u was not written for TUNE.",
                                  TITLE, 48)], "the failure told")
    equal(len(starts(transcript)), 1, "player started")
    equal(sorted(p.rsplit("\\", 1)[1] for p in after if "\\VNTRLlaylist.m3u\\" not in p),
          sorted(["Default.LNG", "VNTRL_Look.INI", "VNTRL.INI", "list.txt", "Vantorel.exe",
                  "fakeplayer.exe", "fakeplayer.exe.out"]), "files in the program folder")


@test
def long_program_folder_writes_its_playlist(h):
    """A program folder longer than MAX_PATH: the playlist is written there
    through a temporary file, nothing else is left, and the player starts
    (a fixed buffer for the temporary name once overflowed the stack)."""
    folder = "C:\\vt\\long\\" + "\\".join(["a" * 100, "b" * 100, "c" * 80]) + "\\"
    check(len(folder) > 285, f"the folder has {len(folder)} characters")
    case = Case(h, "long", folder=folder)
    case.root("C:\\vt\\long\\")
    player = case.binary("C:\\vt\\long-player\\fakeplayer.exe", h.windows_build / "fakeplayer.exe")
    case.root("C:\\vt\\long-player\\")
    case.add("Default.LNG", LANGUAGE)
    case.add("VNTRL_Look.INI", "")
    case.add("VNTRL.INI", player_section("Tune", player))
    music = case.add("music\\\u00e9t\u00e9.mp3")
    listing = case.add("list.txt", music + "\r\n")
    transcript, after = run(h, case, f"Tune:{listing}", [])
    playlist = case.folder + "VNTRLlaylist.m3u"
    equal(messages(transcript), [], "messages")
    equal(after[playlist], h.encode(music + "\r\n"), "playlist")
    equal(starts(transcript), [(f'"{player}" "{playlist}"', 1)], "player started")


@test
def temporary_files_of_killed_runs_are_removed(h):
    """A run removes the temporary files of the safe replace that runs
    killed while writing left beside the playlist: its own names only."""
    case = basic_case(h, "left temporaries", player_section("Tune", "C:\\vt\\left temporaries\\"
                                                            "fakeplayer.exe"))
    left = [case.add("~VNTRL0123ABCD.tmp", "half a playlist"),
            case.add("~vntrl89abcdef.TMP", "half another")]
    for other in ("~VNTRL0123ABCD.tmp.keep", "~VNTRLnotmine.tmp", "~VNTRL0123ABC.tmp",
                  "my ~VNTRL0123ABCD.tmp"):
        case.add(other, "the user's")
    listing = case.add("list.txt", "C:\\a.mp3\r\n")
    transcript, after = run(h, case, f"Tune:{listing}", [], gone=left)
    equal(after[case.folder + "VNTRLlaylist.m3u"], b"C:\\a.mp3\r\n", "playlist")


@test
def relative_player_path_starts_the_program_folders_file(h):
    """PLAYER=players\\fakeplayer.exe names the file below the program
    folder: that is the file checked and started, although the file
    manager's current folder holds a program of the same relative path."""
    case = basic_case(h, "relative player", player_section("Tune", "players\\fakeplayer.exe"))
    player = case.binary("players\\fakeplayer.exe", h.windows_build / "fakeplayer.exe")
    downloads = "C:\\vt\\relative downloads\\"
    case.root(downloads)
    case.binary(downloads + "players\\fakeplayer.exe", h.windows_build / "fakeplayer.exe")
    listing = case.add("list.txt", "C:\\a.mp3\r\n")
    transcript, _ = run(h, case, f"Tune:{listing}", [], current_folder=downloads)
    equal(starts(transcript), [(f'"{player}" "{case.folder}VNTRLlaylist.m3u"', 1)],
          "the program folder's player started")


@test
def walk_lists_a_folder_reached_through_a_link_once(h):
    """A link inside a selected folder that leads back to it makes no loop:
    each folder is listed once, whatever name reaches it."""
    case = basic_case(h, "linked folder", player_section("Tune", "C:\\vt\\linked folder\\"
                                                         "fakeplayer.exe"))
    music = case.folder + "music\\"
    case.add(music + "a.mp3")
    case.add(music + "sub\\b.mp3")
    case.links[music + "sub\\back"] = ".."
    case.links[music + "again"] = "."
    listing = case.add("list.txt", music + "\r\n")
    transcript, after = run(h, case, f"Tune:{listing}", [])
    equal(after[case.folder + "VNTRLlaylist.m3u"],
          h.encode(f"{music}a.mp3\r\n{music}sub\\b.mp3\r\n"), "each file once")


@test
def files_option_takes_names_in_any_script(h):
    """Vantorel.exe --files MODE FILE...: the files and folders named on the
    command line, split as Windows splits it, go into the playlist as a list
    file's lines would, names in any script included."""
    case = basic_case(h, "files option", player_section("Tune", "C:\\vt\\files option\\"
                                                        "fakeplayer.exe", "m3u8", "UNICODE=3\r\n"))
    music = case.folder + "M\u00fcsik \u0416\u0443\u043a\\"
    one = case.add(music + "\u00e9t\u00e9 \u4e2d\u6587.mp3")
    case.add(music + "Album \u03a9\\02 \u266b.mp3")
    case.add(music + "Album \u03a9\\01.mp3")
    transcript, after = run(h, case, f'--files tune "{one}" "{music}Album \u03a9"', [])
    equal(messages(transcript), [], "messages")
    equal(after[case.folder + "VNTRLlaylist.m3u8"].decode("utf-8"),
          f"{one}\r\n{music}Album \u03a9\\01.mp3\r\n{music}Album \u03a9\\02 \u266b.mp3\r\n",
          "playlist")


@test
def send_to_shortcuts_are_made_and_removed(h):
    """--install-send-to makes the two shortcuts in the user's Send To folder,
    pointing at the program with --files and its run mode; --uninstall-send-to
    removes exactly those two."""
    case = basic_case(h, "send to", player_section("Tune", "x.exe"),
                      language=LANGUAGE + "68=Made in [^FOLDER^]\r\n69=[^NUMBER^] removed\r\n")
    folder = h.send_to.rstrip("\\") + "\\"
    shortcuts = {folder + "Vantorel \u2013 choose a player.lnk": "--files [CHOOSE]",
                 folder + "Vantorel \u2013 automatic.lnk": "--files [AUTO]"}
    # The Send To folder is laid out with the case, so that the simulator
    # knows what it holds: a shortcut of the user's own.
    case.root(folder)
    own = case.add(folder + "Vantorel \u2013 my own.lnk", b"the user's own")
    transcript, after = run(h, case, "--install-send-to", [])
    equal(messages(transcript), [(f"Made in {folder}", TITLE, 64)], "message")
    for path, arguments in shortcuts.items():
        got = h.ua("shortcut", path)
        equal((got["target"].lower(), got["arguments"]), (case.program.lower(), arguments),
              f"what {path} starts")
    case.adopt(after)
    transcript, after = run(h, case, "--uninstall-send-to", [])
    equal(messages(transcript), [("2 removed", TITLE, 64)], "message")
    for path in shortcuts:
        check(path not in after, f"{path} is still there")
    equal(after[own], b"the user's own", "a shortcut of the user's own")


@test
def shipped_files_first_run(h):
    """The files that ship in the archive, as they are: the first run asks for
    the language, asks before the look file is replaced, and shows the choose
    box of the sample configuration exactly as the simulator computes it."""
    case = Case(h, "shipped")
    package = ROOT / "package"
    for source in sorted(package.rglob("*")):
        if source.is_file():
            case.add("\\".join(source.relative_to(package).parts), source.read_bytes())
    case.add("a.mp3")
    listing = case.add("list.txt", case.folder + "a.mp3\r\n")
    answers = [{"dialog": "language", "actions": [{"select": "English"}, {"click": 1}]},
               {"messagebox": 6},
               {"dialog": "choose", "actions": [{"click": 2}]}]
    transcript, after = run(h, case, f"[CHOOSE]:{listing}", answers)
    equal([e.get("name", e["event"]) for e in transcript if e["event"] in ("dialog", "messagebox")],
          ["language", "messagebox", "choose"], "what the user sees")
    equal(messages(transcript), [("VNTRL_Look.INI already exist. Do you want to overwrite it?   ",
                                  TITLE, 4)], "look file question")
    equal(after[case.folder + "Default.lng"], (package / "Language" / "English.LNG").read_bytes(),
          "Default.lng")
    equal(after[case.folder + "VNTRL_Look.INI"], (package / "Language" / "English.cfg").read_bytes(),
          "look file")
    equal(starts(transcript), [], "nothing started after Cancel")


CHOOSE_LOOK = "\r\n".join([
    "CHOOSEBOX_BG_COLOR=3366CC",
    "CHOOSEBOX_FONTCOLOR=0000FF",
    "CHOOSEBOX_FONTNAME=Arial",
    "CHOOSEBOX_FONTSIZE=10",
    "CHOOSEBOX_BUTTON_FONTNAME=Times New Roman",
    "CHOOSEBOX_BUTTON_FONTSIZE=22",
    "CHOOSEBOX_WIDTH=360",
    "MESSAGE_X=12", "MESSAGE_Y=6", "MESSAGE_FONTCOLOR=FFFFFF",
    "PRINT_MESSAGE=Pick a player for the selected files",
    "MESSAGE_Y=26", "MESSAGE_FONTCOLOR=00FF00",
    "PRINT_MESSAGE=Second line of text",
]) + "\r\n"


def choose_case(h, name, look=CHOOSE_LOOK):
    case = Case(h, name)
    case.add("Default.LNG", LANGUAGE)
    case.add("VNTRL_Look.INI", look)
    ini = "".join(player_section(n, case.player, extension=e, extra=x + "BUTTON_DISPLAY=1\r\n")
                  for n, e, x in [("Alpha", "m3u", "WINDOWSTATE=3\r\n"),
                                  ("Beta Player", "pls", "FILTER=mp3\r\n"),
                                  ("Gamma", "wpl", "")])
    case.add("VNTRL.INI", ini)
    case.add("a.mp3")
    case.add("b.wav")
    listing = case.add("list.txt", case.folder + "a.mp3\r\n" + case.folder + "b.wav\r\n")
    return case, listing


@test
def choose_box_matches_the_simulator(h):
    """Every control of the choose box has the identifier, text, rectangle
    and font that vantorel-sim computes for the same work area; the window
    background has CHOOSEBOX_BG_COLOR on the screen; option clicks change the
    run."""
    case, listing = choose_case(h, "choose")

    def during(index, event, window):
        # The window may still be painting: look again for a while.
        retry(lambda: check_colours(event, window), 5)

    def check_colours(event, window):
        h.screenshot("choose-box")
        client_x, client_y = window["clientOrigin"]
        free = free_client_point(window)
        check(free, "no client point free of the controls")
        equal(h.pixel(client_x + free[0], client_y + free[1]), colorref_rgb(event["background"]),
              f"background pixel at client {free}")
        check(event["background"] == 0x3366CC, "look file colour reached the description")
        # Labels and option buttons are drawn in their own text colours on
        # the box's background.
        for control in event["controls"]:
            if control["kind"] not in ("label", "radio"):
                continue
            x, y, w, hgt = control["rect"]
            shown = h.pixels(client_x + x, client_y + y, w, hgt)
            what = f"colours of {control['kind']} {control['id']}"
            check(colorref_rgb(control["textColor"]) in shown, f"{what}: no text pixel")
            check(colorref_rgb(control["background"]) in shown, f"{what}: no background pixel")

    answers = [{"dialog": "choose", "actions": [{"click": 206}, {"click": 212}, {"click": 102}]}]
    transcript, after = run(h, case, f"[CHOOSE]:{listing}", answers, during=during)
    dialog = next(e for e in transcript if e["event"] == "dialog")
    equal(dialog["result"], 2, "choose result")
    equal(dialog["options"], {"writingMode": 1, "filter": 1, "shuffle": 0, "window": 1}, "options")
    check(len(dialog["controls"]) == 2 + 3 + 2 + 4 * 3 + 1, "labels, players, row and frames")
    playlist = case.folder + "VNTRLlaylist.pls"
    equal(after[playlist], h.encode(case.folder + "a.mp3\r\n" + case.folder + "b.wav\r\n"),
          "filter ignored: both files")
    equal(starts(transcript), [(f'"{case.player}" "{playlist}"', 6)], "minimized player")


@test
def choose_box_keys_edit_and_position(h):
    """Enter presses the first player; Edit opens the configuration in
    Notepad; Alt+F4 ends the run like Cancel; a set position places the
    window's top-left corner there."""
    case, listing = choose_case(h, "choose keys")
    for actions in ([{"key": "Enter"}], [{"click": 207}, {"click": 205}, {"key": "Enter"}]):
        transcript, _ = run(h, case, f"[CHOOSE]:{listing}",
                            [{"dialog": "choose", "actions": actions}])
        equal(starts(transcript), [(f'"{case.player}" "{case.folder}VNTRLlaylist.m3u"', 3)],
              f"{actions}: first player")
    transcript, _ = run(h, case, f"[CHOOSE]:{listing}",
                        [{"dialog": "choose", "actions": [{"click": 116}]}])
    equal(starts(transcript), [(f'Notepad.exe "{case.folder}VNTRL.INI"', 1)], "Edit: editor")
    transcript, _ = run(h, case, f"[CHOOSE]:{listing}",
                        [{"dialog": "choose", "actions": [{"close": True}]}],
                        close_with={"close": "altf4"})
    equal(starts(transcript), [], "Alt+F4: nothing started")

    placed, listing = choose_case(h, "choose placed",
                                  look="CHOOSEBOX_POSX=40\r\nCHOOSEBOX_POSY=30\r\n"
                                       "CHOOSEBOX_FRAME2_VISIBLE=0\r\nCHOOSEBOX_FRAME4_VISIBLE=0\r\n")
    transcript, _ = run(h, placed, f"[CHOOSE]:{listing}",
                        [{"dialog": "choose", "actions": [{"key": "Escape"}]}])
    dialog = next(e for e in transcript if e["event"] == "dialog")
    equal(dialog["position"], [40, 30], "position in the description")
    equal(dialog["result"], "cancel", "Escape: Cancel")


# ---------------------------------------------------------------------------
# Names in any script

UTF8_MARK = b"\xef\xbb\xbf"
# Names in three scripts, one beyond the Basic Multilingual Plane; the
# Western code page of the test machine holds none of them.
UNICODE_NAMES = ["Кино.mp3", "東京.mp3", "🎵 Song.mp3"]
ALBUM = "Альбом 🎶"
ALBUM_SONG = "Песня.mp3"
PLAYER_NOT_FOUND = "10=Плеер [^CHOSENPLAYER^] не найден."


def unicode_case(h, name, sections, short_names=False):
    """The program in C:\\Программы\\NAME\\ with a UTF-8 language file and
    configuration, three media files named in Cyrillic, CJK and emoji and a
    selected folder, all listed in the UTF-16 list file (with byte-order mark)
    that the file manager writes for %WL. Returns the case, the list file and
    the playlist's entries in the order the run writes them (the listed
    files, then the files of the listed folder)."""
    case = Case(h, name, folder=f"C:\\Программы\\{name}\\",
                short_names=short_names)
    case.add("Default.LNG", UTF8_MARK + (LANGUAGE + PLAYER_NOT_FOUND + "\r\n").encode("utf-8"))
    case.add("VNTRL_Look.INI", "")
    case.add("VNTRL.INI", UTF8_MARK + sections(case).encode("utf-8"))
    music = case.folder + "Музыка\\"
    files = [case.add(music + n) for n in UNICODE_NAMES]
    album = music + ALBUM + "\\"
    song = case.add(album + ALBUM_SONG)
    listing = case.add("выбор.lst",
                       b"\xff\xfe" + "".join(p + "\r\n" for p in files + [album]).encode("utf-16-le"))
    return case, listing, files + [song]


@test
def unicode_names_reach_the_playlist_and_the_player(h):
    """From a program folder with a Cyrillic name, media files named in
    Cyrillic, CJK and emoji reach a UTF-8 playlist exactly, with (UNICODE=2)
    and without (UNICODE=3) byte-order mark, and the player gets the exact
    Unicode command line."""
    case, listing, entries = unicode_case(h, "Vantorel", lambda case: "".join(
        player_section(name, case.player, extension, f"UNICODE={mode}\r\n")
        for name, extension, mode in [("Marked", "m3u8", 2), ("Bare", "m3u", 3)]))
    text = "".join(entry + "\r\n" for entry in entries).encode("utf-8")
    for section, extension, mark in [("Marked", "m3u8", UTF8_MARK), ("Bare", "m3u", b"")]:
        transcript, after = run(h, case, f"{section}:{listing}", [])
        equal(messages(transcript), [], f"{section}: messages")
        playlist = case.folder + f"VNTRLlaylist.{extension}"
        equal(after[playlist], mark + text, f"{section}: playlist bytes")
        command_line = f'"{case.player}" "{playlist}"'
        equal(starts(transcript), [(command_line, 1)], f"{section}: start")
        record = after[case.player + ".out"].split(b"\r\n", 2)[2]
        equal(record, command_line.encode("utf-8"), f"{section}: GetCommandLineW of the player")


@test
def unicode_player_path_in_the_not_found_message(h):
    """A player path in Cyrillic with an emoji that does not exist: the
    message box shows the Cyrillic message naming the path exactly, then the
    UTF-8 configuration opens in Notepad."""
    missing = "C:\\Нет\\Плеер 🎧.exe"
    case, listing, _ = unicode_case(h, "Vantorel gone",
                                    lambda case: player_section("Gone", missing))
    transcript, after = run(h, case, f"Gone:{listing}", [{"messagebox": 1}])
    message = PLAYER_NOT_FOUND[3:].replace("[^CHOSENPLAYER^]", "GONE")
    equal(messages(transcript), [(f"{message}\r\n\r\n{missing}   ", TITLE, 64)], "messages")
    equal(starts(transcript), [(f'Notepad.exe "{case.folder}VNTRL.INI"', 1)], "editor start")
    check(not any(p.lower().endswith(".m3u") for p in after), "a playlist was written")


@test
def ansi_playlist_takes_short_paths_of_unicode_names(h):
    """A playlist in the ANSI code page (UNICODE=0): names the code page
    cannot hold are written in the short form that the file system gives
    them, which the simulator gets from Wine."""
    case, listing, entries = unicode_case(
        h, "Vantorel ANSI", lambda case: player_section("Plain", case.player), short_names=True)
    transcript, after = run(h, case, f"Plain:{listing}", [])
    equal(messages(transcript), [], "messages")
    written = []
    for entry in entries:
        short = h.ua("shortpath", entry)["path"]
        check(short is not None and short != entry and short.isascii(),
              f"short path of {entry}: {short!r}")
        written.append(short)
    playlist = case.folder + "VNTRLlaylist.m3u"
    equal(after[playlist], "".join(p + "\r\n" for p in written).encode("ascii"), "playlist bytes")


# ---------------------------------------------------------------------------


def close_what_is_left(h):
    """Ends the program a failed test left running and closes its windows."""
    h.ua("kill", expect_ok=False)
    for _ in range(5):
        left = h.ua("find", "*", "", 0, expect_ok=False)
        if not left["ok"]:
            break
        h.ua("close", expect_ok=False)
        h.ua("gone", 3000, expect_ok=False)


def main():
    parser = harness_arguments(argparse.ArgumentParser())
    parser.add_argument("--windows-build", required=True)
    args = parser.parse_args()

    started = time.monotonic()
    h = Harness(args)
    print(f"e2e: Wine session up in {time.monotonic() - started:.1f} s; "
          f"work area {h.system['workArea']}, code page {h.system['acp']}, "
          f"{h.system['dpi']} dpi", flush=True)
    status = run_tests(TESTS, args.names, lambda test: test(h),
                       after_failure=lambda: close_what_is_left(h))
    h.ua.close()
    print(f"e2e: tests took {time.monotonic() - started:.1f} s", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
