#!/usr/bin/env python3
"""Writes the scenarios of the option form of the command line into tests/sim/.

The option form names the selected files on the command line itself, as
Windows Explorer's Send to menu passes them:
    Vantorel.exe --files [--config OTHER.INI] RUNMODE FILE...
and answers --help, --version, --install-send-to and --uninstall-send-to.
The command line is split as every Windows program splits its own.

The .expected transcripts are worked out here from those rules, not taken
from the program: the named files stand where a list file's lines would (a
folder is expanded, a missing file stays an entry), the playlist is the
plain M3U of the section, the texts are those of the shipped English
language file. Run it from anywhere; it rewrites the option-*.json/.expected
pairs.
"""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "sim"

PROGRAM = "C:\\Vantorel\\Vantorel.exe"
FOLDER = "C:\\Vantorel\\"
PLAYER = "C:\\Players\\tune.exe"
OTHER_PLAYER = "C:\\Players\\other.exe"
SEND_TO = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\"
TITLE = "Vantorel v1.53"


def english():
    """The shipped English texts by number, "\\n" made CR LF."""
    texts = {}
    for line in (ROOT / "package" / "Language" / "English.LNG").read_bytes().decode("cp1252").split("\r\n"):
        number, equals, text = line.partition("=")
        if equals and number.isdigit():
            texts[int(number)] = text.lstrip(" ").replace("\\n", "\r\n")
    return texts


TEXTS = english()
LANGUAGE = "\r\n".join(f"{n}={TEXTS[n].replace(chr(13) + chr(10), chr(92) + 'n')}"
                       for n in (1, 67, 68, 69, 70)) + "\r\n"


def section(name, player):
    return (f"[{name}]\r\nPLAYER={player}\r\nEXTENSION=m3u\r\nCODELINE=$FULLFILENAME_\r\n"
            f"FILTER=mp3\r\n")


def line(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


def message(text, style=64):
    return line({"event": "messagebox", "text": text, "title": TITLE, "style": style, "button": 1})


def playlist_run(player, entries):
    data = "".join(e + "\r\n" for e in entries).encode("cp1252")
    path = FOLDER + "VNTRLlaylist.m3u"
    return [line({"event": "write", "path": path, "hex": data.hex(), "ok": True}),
            line({"event": "start", "commandLine": f"\"{player}\" \"{path}\"", "show": 1,
                  "started": True})]


def scenario(arguments, files=(), answers=0, send_to=None):
    data = {
        "commandLine": f"\"{PROGRAM}\" {arguments}",
        "files": [
            {"path": FOLDER + "Default.LNG", "text": LANGUAGE},
            {"path": FOLDER + "VNTRL_Look.INI", "text": ""},
            {"path": FOLDER + "VNTRL.INI", "text": section("Tune", PLAYER)},
            {"path": FOLDER + "Other Setup.ini", "text": section("Tune", OTHER_PLAYER)},
            {"path": PLAYER},
            {"path": OTHER_PLAYER},
        ] + [{"path": f} for f in files],
    }
    if send_to is not None:
        data["sendToFolder"] = send_to
    if answers:
        data["answers"] = [{"messagebox": 1}] * answers
    return data


def emit(name, data, transcript):
    (OUT / (name + ".json")).write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n",
                                        encoding="utf-8")
    (OUT / (name + ".expected")).write_text(
        "\n".join(transcript + [line({"event": "exit", "code": 0})]) + "\n", encoding="utf-8")


def main():
    music = ["C:\\Music\\Caf\u00e9 \u00fc.mp3", "C:\\Music\\Album\\01 One.mp3",
             "C:\\Music\\Album\\02 Two.mp3", "C:\\Music\\Album\\cover.jpg"]
    # The named files in their order: the file, a folder without its "\"
    # (expanded after the files), a file that does not exist (an entry all
    # the same), a quoted name with a quote escaped as \".
    emit("option-files-direct",
         scenario("--files tune \"C:\\Music\\Caf\u00e9 \u00fc.mp3\" C:\\Music\\Album "
                  "C:\\Music\\missing.mp3", music),
         playlist_run(PLAYER, ["C:\\Music\\Caf\u00e9 \u00fc.mp3", "C:\\Music\\missing.mp3",
                               "C:\\Music\\Album\\01 One.mp3", "C:\\Music\\Album\\02 Two.mp3"]))
    # Another configuration file, named before the run mode.
    emit("option-files-config",
         scenario("--files --config \"Other Setup.ini\" Tune C:\\Music\\Album\\01\" \"One.mp3",
                  music),
         playlist_run(OTHER_PLAYER, ["C:\\Music\\Album\\01 One.mp3"]))
    # What the option form cannot use: message 1 with the arguments shown.
    for name, arguments in (("option-files-without-file", "--files Tune"),
                            ("option-unknown", "--files --shuffle Tune C:\\a.mp3")):
        emit(name, scenario(arguments, answers=1),
             [message(TEXTS[1].replace("[^COMMANDLINE^]", arguments))])
    # Answers without a run: the usage, the version.
    emit("option-help", scenario("--help", answers=1), [message(TEXTS[67])])
    emit("option-version", scenario("--version", answers=1), [message("Vantorel 1.53")])
    # The Send To menu: two shortcuts that start the program with --files.
    shortcuts = [("Vantorel \u2013 choose a player", "--files [CHOOSE]"),
                 ("Vantorel \u2013 automatic", "--files [AUTO]")]
    emit("option-install-send-to", scenario("--install-send-to", answers=1, send_to=SEND_TO),
         [line({"event": "shortcut", "path": SEND_TO + name + ".lnk", "program": PROGRAM,
                "arguments": arguments, "description": name, "ok": True})
          for name, arguments in shortcuts]
         + [message(TEXTS[68].replace("[^FOLDER^]", SEND_TO))])
    # Removing takes exactly the two, where they are; a third stays.
    kept = SEND_TO + "Vantorel \u2013 my own.lnk"
    emit("option-uninstall-send-to",
         scenario("--uninstall-send-to", [SEND_TO + shortcuts[0][0] + ".lnk", kept], answers=1,
                  send_to=SEND_TO),
         [line({"event": "delete", "path": SEND_TO + shortcuts[0][0] + ".lnk", "ok": True}),
          message(TEXTS[69].replace("[^NUMBER^]", "1").replace("[^FOLDER^]", SEND_TO))])
    # A folder the system does not give: nothing made, and it says so.
    emit("option-send-to-without-folder", scenario("--install-send-to", answers=1, send_to=None)
         | {"sendToFolder": None},
         [message(TEXTS[70].replace("[^FOLDER^]", ""), 48)])


if __name__ == "__main__":
    main()
