#!/usr/bin/env python3
"""The main job's run of the real program under Wine; started by
scripts/main-job.sh, which provides the display and the Wine prefix
(DISPLAY, WINEPREFIX).

Lays out the bundled example on drive C: the distribution's zip unpacked at
C:\\ as a user unpacks it (its one folder, C:\\Vantorel-<version>\\, is the
program folder, with the zip's own Vantorel.exe), stand-in players at the
paths the sample VNTRL.INI names, the music folder of examples/main-job and
the list file the file manager writes for a selection of everything in it.
Then runs Vantorel.exe [CHOOSE]:<list file>.

--mode xvfb answers the dialogs itself: English in the first run's language
dialog, Yes to the look-file question, a screenshot of the choose box, and
the first player button; then it runs the program a second time, which must
show the choose box at once (the language is chosen), and clicks the first
button again. --mode desktop leaves the first run to the user on the real
display and waits for the program to end.

Prints the playlist written and what the stand-in player received after each
run. Exits 0 when every run wrote a playlist and started the player, 1 with
the reason otherwise.
"""

import argparse
import re
import shutil
import subprocess
import sys
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "tests"), str(ROOT / "tests" / "e2e")]

from e2e_common import Failure, capture, colorref_rgb, poll, screen_pixels  # noqa: E402
from wineui import (free_client_point, host_path, program_exit,  # noqa: E402
                    set_machine_values, start_uiauto, text_by_mark)

MUSIC_FOLDER = "C:\\Music\\"
ARGUMENT = "[CHOOSE]:"
LANGUAGE = "English"

SHOW_STATES = {0: "SW_HIDE", 1: "SW_SHOWNORMAL", 2: "SW_SHOWMINIMIZED", 3: "SW_SHOWMAXIMIZED",
               4: "SW_SHOWNOACTIVATE", 5: "SW_SHOW", 6: "SW_MINIMIZE", 7: "SW_SHOWMINNOACTIVE",
               8: "SW_SHOWNA", 9: "SW_RESTORE", 10: "SW_SHOWDEFAULT", 11: "SW_FORCEMINIMIZE"}


def say(text):
    print(f"main-job: {text}", flush=True)


def windows_path(folder, relative):
    return folder + "\\".join(relative.parts)


# ---------------------------------------------------------------------------
# The example


def key_lines(text):
    """(section, KEY, value) for every key line of a configuration text:
    comment lines skipped, keys upper-cased, spaces trimmed."""
    section = None
    for line in re.split(r"\r\n|\r", text):
        if line.startswith(";"):
            continue
        stripped = line.strip(" ")
        if len(stripped) >= 3 and stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1].strip(" ")
            continue
        key, equals, value = line.partition("=")
        if equals and key.strip(" ") and value.strip(" "):
            yield section, key.strip(" ").upper(), value.strip(" ")


# The native Program Files folder of 64-bit Windows. A 64-bit-only Wine
# prefix does not have its registry value, so the job writes it.
PROGRAM_FILES_64 = "C:\\Program Files"


def set_native_program_files():
    """Writes ProgramW6432Dir into the 64-bit registry view, as 64-bit
    Windows has it: the program reads %PROGRAM FILES 64% from there."""
    key = r"HKLM\Software\Microsoft\Windows\CurrentVersion"
    done = subprocess.run(["wine", "reg", "add", key, "/v", "ProgramW6432Dir", "/t", "REG_SZ",
                           "/d", PROGRAM_FILES_64, "/reg:64", "/f"],
                          capture_output=True, text=True, errors="replace", check=False)
    if done.returncode != 0:
        raise Failure(f"ProgramW6432Dir could not be written: {done.stdout}{done.stderr}".strip())


def expand_folders(text, system):
    # The longer placeholder first: the shorter one is its prefix.
    for placeholder, folder in (("%PROGRAM FILES 64%", system["programFiles64"]),
                                ("%PROGRAM FILES%", system["programFilesDir"]),
                                ("%TOTAL COMMANDER%", system["installDir"]),
                                ("%WINDOWS%", system["windowsFolder"]),
                                ("%SYSTEM%", system["systemFolder"])):
        text = text.replace(placeholder, folder or "")
    return text


def temp_folder():
    """The user's temporary folder in the prefix, where the file manager
    writes its list files."""
    drive = host_path("C:\\").resolve()
    users = host_path("C:\\users")
    for candidate in sorted(users.glob("*/AppData/Local/Temp")) + sorted(users.glob("*/Temp")):
        # Some user folders are links to the home folder: never write there.
        if (candidate.parent.name != "Public" and candidate.is_dir()
                and candidate.resolve().is_relative_to(drive)):
            rel = candidate.relative_to(host_path("C:\\"))
            return "C:\\" + "\\".join(rel.parts) + "\\"
    return "C:\\windows\\temp\\"


def unpack(archive):
    """Unpacks the distribution's zip at C:\\ and returns the program folder
    it makes, as a Windows path ending in a backslash."""
    with zipfile.ZipFile(archive) as z:
        tops = {name.split("/", 1)[0] for name in z.namelist()}
        if len(tops) != 1:
            raise Failure(f"{archive} holds {len(tops)} top folders, not one: {sorted(tops)}")
        folder = "C:\\" + tops.pop() + "\\"
        shutil.rmtree(host_path(folder), ignore_errors=True)
        z.extractall(host_path("C:\\"))
    if not host_path(folder + "Vantorel.exe").is_file():
        raise Failure(f"{archive} has no Vantorel.exe in its folder")
    return folder


def lay_out(args, system, code_page):
    """Puts the example on drive C. Returns the program folder, the list
    file's path, the selected paths and the stand-in players as {player
    section: program path}."""
    program_folder = unpack(args.zip)

    # A stand-in for every player the sample configuration names.
    ini = host_path(program_folder + "VNTRL.INI").read_bytes().decode(code_page)
    players = {}
    for section, key, value in key_lines(ini):
        if key == "PLAYER" and section and section.upper() != "AUTO DECISION":
            players.setdefault(section, expand_folders(value, system))
    if not players:
        raise Failure(f"no PLAYER line in the VNTRL.INI of {args.zip}")
    for path in players.values():
        if not re.match(r"^[Cc]:\\", path):
            raise Failure(f"a player path that is not on drive C: {path}")
        target = host_path(path)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(Path(args.windows_build) / "fakeplayer.exe", target)

    # The music, and the list file of a selection of everything in the album
    # folder: one full path per line, a folder's path ending with "\".
    example = Path(args.example)
    music = host_path(MUSIC_FOLDER)
    shutil.rmtree(music, ignore_errors=True)
    albums = sorted(p for p in example.iterdir() if p.is_dir())
    if not albums:
        raise Failure(f"no music folder in {example}")
    for album in albums:
        shutil.copytree(album, music / album.name)
    album = albums[0]
    selected = []
    for entry in sorted(album.iterdir(), key=lambda p: (p.is_dir(), p.name.lower())):
        path = windows_path(MUSIC_FOLDER, entry.relative_to(example))
        selected.append(path + "\\" if entry.is_dir() else path)
    listing = temp_folder() + "CMD5F3A.tmp"
    host_path(listing).parent.mkdir(parents=True, exist_ok=True)
    host_path(listing).write_bytes("".join(line + "\r\n" for line in selected).encode(code_page))
    return program_folder, listing, selected, players


# ---------------------------------------------------------------------------
# Answering the dialogs


def look_background(folder, code_page):
    """The choose box's background colour from the look file in use in the
    program folder, as (r, g, b); None when the file does not set it."""
    look = host_path(folder + "VNTRL_Look.INI")
    if not look.exists():
        return None
    for section, key, value in key_lines(look.read_bytes().decode(code_page, "replace")):
        if (section is None and key == "CHOOSEBOX_BG_COLOR"
                and re.fullmatch(r"[0-9A-Fa-f]{6}", value)):
            return colorref_rgb(int(value, 16))
    return None


def screenshot_choose_box(display, window, path, folder, code_page):
    """Saves the choose box once Wine has painted it: the background shows
    the look file's colour beside the controls."""
    x0, y0 = window["clientOrigin"]
    free = free_client_point(window)
    want = look_background(folder, code_page)
    painted = bool(free and want and poll(
        lambda: screen_pixels(display, x0 + free[0], y0 + free[1], 1, 1) == [want], 5))
    if not painted:
        time.sleep(0.5)
    time.sleep(0.2)  # the controls paint after the background
    if not capture(display, path, window["windowRect"]):
        raise Failure(f"the screenshot {path} could not be taken")
    return painted


def drive(ua, args, folder, code_page, first_run, screenshot):
    """Answers the dialogs up to the choose box, takes the screenshot when
    one is asked for and clicks its first player button. The language dialog
    and the look-file question belong to the first run only. Returns the
    caption of that button."""
    deadline = time.monotonic() + args.timeout
    seen = []

    def after():
        return f" (after the {' and the '.join(seen)})" if seen else ""

    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure(f"the choose box did not appear within {args.timeout} s{after()}")
        window = ua("window", "*", "", int(min(left, 2) * 1000) + 1, expect_ok=False)
        if not window["ok"]:
            ended = ua("exit", 0, expect_ok=False)
            if ended["ok"]:
                raise Failure(f"Vantorel.exe ended (exit code {ended['code']}) before the "
                              f"choose box appeared{after()}")
            continue
        controls = {c["id"]: c for c in window["controls"]}
        if window["class"] == "#32770":
            box = ua("messagebox")
            if first_run and box["text"].startswith("VNTRL_Look.INI already exist"):
                say(f"question {box['text'].strip()!r}: Yes")
                ua("click", 6)
                ua("gone", 10000)
                seen.append("look-file question")
                continue
            text = " ".join(box["text"].split())
            raise Failure(f"a message instead of the choose box{after()}: {text}")
        language_list = controls.get(100, {}).get("class", "").lower() == "combobox"
        if window["class"] == "VantorelDialog" and language_list and first_run:
            offered = controls[100]["items"]
            if LANGUAGE not in offered:
                raise Failure(f"the language dialog offers {offered}, not {LANGUAGE}")
            say(f"language dialog offers {', '.join(offered)}: {LANGUAGE}, OK")
            ua("select", 100, LANGUAGE)
            ua("click", 1)
            ua("gone", 10000)
            seen.append("language dialog")
            continue
        if window["class"] == "VantorelDialog" and 101 in controls:
            buttons = [controls[i]["text"] for i in sorted(controls) if i and 101 <= i <= 110]
            say(f"choose box {window['client'][0]} x {window['client'][1]} with the players "
                + ", ".join(b.lstrip("&") for b in buttons))
            if screenshot:
                painted = screenshot_choose_box(args.display, window, screenshot, folder,
                                                code_page)
                say(f"screenshot {shown(screenshot)}"
                    + ("" if painted else
                       " (the background colour was not seen: it may be unpainted)"))
            say(f"clicking the first player button, {buttons[0].lstrip('&')!r}")
            ua("click", 101)
            ua("gone", 10000)
            return buttons[0].lstrip("&")
        raise Failure(f"unexpected window {window['class']} {window['title']!r}")


# ---------------------------------------------------------------------------
# What happened


def report(folder, players, chosen, code_page, out):
    """Prints the playlists in the program folder and the stand-in players'
    records. Returns the reason the run failed, or None."""
    problems = []
    playlists = sorted(host_path(folder).glob("VNTRLlaylist.*"))
    if not playlists:
        problems.append("no playlist was written in " + folder)
    for playlist in playlists:
        data = playlist.read_bytes()
        text, encoding = text_by_mark(data, code_page, "replace")
        print(f"\nPlaylist {folder}{playlist.name} ({len(data)} bytes, {encoding}):")
        for line in text.splitlines():
            print(f"    {line}")
        shutil.copy(playlist, out / playlist.name)

    # The stand-in writes its record just after it started; give it a moment.
    started = poll(lambda: {s: p for s, p in players.items()
                            if Path(str(host_path(p)) + ".out").exists()}, 10)
    if not started:
        problems.append("no player was started")
    for section, path in started.items():
        show, flags, command_line = (Path(str(host_path(path)) + ".out").read_bytes()
                                     .split(b"\r\n", 2))
        print(f"\nPlayer started: the stand-in for [{section}], {path}")
        print(f"    command line: {command_line.decode(code_page, 'replace')}")
        print(f"    show state:   {int(show)} ({SHOW_STATES.get(int(show), '?')}), "
              f"start-up flags {int(flags):#x}")
    if chosen and started and chosen not in started:
        problems.append(f"the first button was {chosen!r}, but {', '.join(started)} started")
    print()
    return "; ".join(problems) or None


def shown(path):
    """A path as the job prints it: relative to the repository where it can."""
    try:
        return path.relative_to(ROOT)
    except ValueError:
        return path


def run_once(ua, args, folder, command_line, players, code_page, out, first_run):
    """One run of the program, answered as --mode says. Returns the reason it
    failed, or None."""
    for path in players.values():
        Path(str(host_path(path)) + ".out").unlink(missing_ok=True)
    say(f"running {command_line}")
    ua("start", command_line)
    chosen = None
    if args.mode == "xvfb":
        chosen = drive(ua, args, folder, code_page, first_run,
                       out / "choose-box.png" if first_run else None)
        code = program_exit(ua, 30, wait_ms=500)
    else:
        say(f"over to you on display {args.display}: pick a language (and answer whether "
            f"its look file may replace VNTRL_Look.INI), then a player in the choose box; "
            f"waiting up to {args.wait} s")
        code = program_exit(ua, args.wait, wait_ms=500)
    say(f"Vantorel.exe ended with exit code {code}")
    problem = report(folder, players, chosen, code_page, out)
    if code != 0:
        problem = f"exit code {code}" + (f"; {problem}" if problem else "")
    return problem


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True, help="the distribution's zip")
    parser.add_argument("--windows-build", required=True,
                        help="the build whose stand-in player and uiauto tools are used")
    parser.add_argument("--example", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--mode", choices=("xvfb", "desktop"), required=True)
    parser.add_argument("--timeout", type=int, default=60,
                        help="seconds for the choose box to appear (xvfb)")
    parser.add_argument("--wait", type=int, default=900,
                        help="seconds for the user to finish (desktop)")
    args = parser.parse_args()
    out = Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)

    ua = start_uiauto(args.windows_build)
    try:
        set_machine_values(ua)
        set_native_program_files()
        system = dict(ua("system"), programFiles64=PROGRAM_FILES_64)
        code_page = f"cp{system['acp']}"
        folder, listing, selected, players = lay_out(args, system, code_page)
        say(f"program folder {folder}: {Path(args.zip).name} unpacked at C:\\, "
            f"its own Vantorel.exe, no Default.LNG yet")
        for section, path in players.items():
            say(f"stand-in player for [{section}]: {path}")
        say(f"list file {listing}:")
        for line in selected:
            print(f"    {line}")
        command_line = f'"{folder}Vantorel.exe" {ARGUMENT}{listing}'
        runs = [True, False] if args.mode == "xvfb" else [True]
        for first_run in runs:
            say("first run" if first_run else "second run: the choose box at once")
            problem = run_once(ua, args, folder, command_line, players, code_page, out, first_run)
            if problem:
                raise Failure(("" if first_run else "second run: ") + problem)
        return 0
    except Failure as error:
        print(f"main-job: FAILED: {error}", file=sys.stderr, flush=True)
        try:
            ua("kill", expect_ok=False, timeout=10)
        except Failure:
            pass
        return 1
    finally:
        ua.close()


if __name__ == "__main__":
    sys.exit(main())
