#!/usr/bin/env python3
"""Writes the direct-run scenarios of vantorel-sim into tests/sim/.

Every scenario starts one player section of the first sample configuration
(kept in scripts/fixtures/direct-run/ with its language texts and look file,
so that the scenarios stay as they were written) directly, on a machine that
holds those language texts and look file, and a selection of files and nested folders with
accented names. The scenarios cover the four playlist formats of the sample
in the three encodings, adding to an old playlist before and after its
entries, and the writing-mode question answered every way.

The .expected transcripts are worked out here from the rules of a run, not
taken from the program: the file set is written down by hand in walk order,
the entries read back from each old playlist are written down by hand, and
the playlist bytes are built from the line templates with Python's own text
codecs. Run it from anywhere; it rewrites the direct-*.json/.expected pairs.
"""

import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "sim"

PROGRAM_FOLDER = "C:\\Vantorel\\"
LIST_FILE = "C:\\Temp\\sel.txt"
PROGRAM_FILES = "C:\\Program Files"

# --- The machine's texts, taken from the first sample. ------------------------

def package_text(name):
    return (ROOT / "scripts" / "fixtures" / "direct-run" / name).read_bytes().decode("cp1252")


def without_comments(text):
    """The lines a reader of the file looks at: comment and empty lines left
    out (they are skipped by every reader anyway)."""
    lines = [l for l in text.split("\r\n") if l.strip() and not l.lstrip().startswith(";")]
    return "\r\n".join(lines) + "\r\n"


# The texts of the writing-mode question; a scenario adds the texts it shows
# besides.
QUESTION_NUMBERS = (23, 24, 25, 26)


def language_text(numbers):
    wanted = {str(n) for n in numbers}
    lines = [l for l in package_text("Language/English.LNG").split("\r\n")
             if l.split("=", 1)[0] in wanted]
    return "\r\n".join(lines) + "\r\n"


def message(number, placeholders):
    for line in language_text([number]).split("\r\n"):
        key, _, text = line.partition("=")
        if key == str(number):
            text = text.lstrip(" ").replace("\\n", "\r\n")
            for name, value in placeholders:
                text = text.replace(name, value)
            return text
    raise KeyError(number)


CONFIGURATION = without_comments(package_text("VNTRL.INI"))
LOOK = without_comments(package_text("VNTRL_Look.INI"))


def section_of(configuration, name):
    start = configuration.index("[" + name + "]\r\n")
    end = configuration.find("\r\n[", start + 1)
    return start, (len(configuration) if end < 0 else end + 2)


def configured(section, changes):
    """The sample configuration with some keys of one section set anew."""
    start, end = section_of(CONFIGURATION, section)
    text = CONFIGURATION[start:end]
    for key, value in changes.items():
        text, count = re.subn(r"(?m)^" + key + r"=[^\r\n]*", lambda _: key + "=" + value, text)
        assert count == 1, (section, key)
    return CONFIGURATION[:start] + text + CONFIGURATION[end:]


def section_value(section, key):
    start, end = section_of(CONFIGURATION, section)
    m = re.search(r"(?m)^" + key + r"=([^\r\n]*)", CONFIGURATION[start:end])
    return m.group(1) if m else ""


# --- The selection. ------------------------------------------------------

SELECTION_FILES = [
    {"path": "C:\\Music\\Café.mp3"},
    {"path": "C:\\Music\\Album\\01 Intro.mp3"},
    {"path": "C:\\Music\\Album\\cover.jpg"},
    {"path": "C:\\Music\\Album\\Disc 2\\02 €uro.ogg"},
    {"path": "C:\\Music\\Album\\hidden.wav", "attributes": "H"},
    {"path": "C:\\Video\\clip.mkv"},
]
LIST_TEXT = "C:\\Music\\Café.mp3\r\nC:\\Music\\Album\\\r\nC:\\Video\\clip.mkv\r\n"

# The walk: the list's file entries in list order; then the folder's
# listing (01 Intro.mp3, cover.jpg, the folder Disc 2, hidden.wav) with the
# picture left out by the filter; then the subfolder's file.
FILE_SET = [
    "C:\\Music\\Café.mp3",
    "C:\\Video\\clip.mkv",
    "C:\\Music\\Album\\01 Intro.mp3",
    "C:\\Music\\Album\\hidden.wav",
    "C:\\Music\\Album\\Disc 2\\02 €uro.ogg",
]

# --- The formats. --------------------------------------------------------

BOM = "\ufeff"

FORMATS = {
    "m3u": {
        "section": "M3U Player",
        "player": PROGRAM_FILES + "\\Music Player\\musicplayer.exe",
        "old": "#EXTM3U\r\nC:\\Old\\one.mp3\r\n\r\n  C:\\Old\\two words.mp3  \r\n",
        "retained": ["C:\\Old\\one.mp3", "C:\\Old\\two words.mp3"],
    },
    "m3u8": {
        "section": "UTF-8 M3U Player",
        "player": PROGRAM_FILES + "\\Video Player\\videoplayer.exe",
        # Written by an earlier UTF-8 run: the byte-order mark stays at the
        # start of the first line, which the expression leaves out.
        "old": BOM + "#EXTM3U\r\n#EXTINF:-1,one.mp3\r\nC:\\Old\\one.mp3\r\n"
               "#EXTINF:-1,two words.mp3\r\nC:\\Old\\two words.mp3\r\n",
        "retained": ["C:\\Old\\one.mp3", "C:\\Old\\two words.mp3"],
    },
    "pls": {
        "section": "PLS Player",
        "player": PROGRAM_FILES + "\\Radio Player\\radioplayer.exe",
        "old": "[playlist]\r\nFile1=C:\\Old\\one.mp3\r\nTitle1=one.mp3\r\n"
               "File2= C:\\Old\\two words.mp3\r\nTitle2=two words.mp3\r\n"
               "NumberOfEntries=2\r\nVersion=2\r\n",
        "retained": ["C:\\Old\\one.mp3", "C:\\Old\\two words.mp3"],
    },
    "xspf": {
        "section": "XSPF Player",
        "player": PROGRAM_FILES + "\\Playlist Player\\player.exe",
        "old": BOM + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\r\n<trackList>\r\n"
               "<track>\r\n<location>C:\\Old\\one.mp3</location>\r\n<title>one.mp3</title>\r\n"
               "</track>\r\n<track>\r\n  <location>C:\\Old\\two words.mp3</location>  \r\n"
               "<title>two words.mp3</title>\r\n</track>\r\n</trackList>\r\n</playlist>\r\n",
        "retained": ["C:\\Old\\one.mp3", "C:\\Old\\two words.mp3"],
    },
}

# --- The playlist. -------------------------------------------------------


def file_name_part(entry):
    return entry[entry.rfind("\\") + 1:]


def outer_line(template, total):
    return (template.replace("$NUMBEROFFILES_", str(total))
            .replace("$TAB_", "\t").replace("$CRLF_", "\r\n"))


def code_line(template, entry, counter, total):
    return (template.replace("$FULLFILENAME_", entry)
            .replace("$FILENAME_", file_name_part(entry))
            .replace("$COUNTER_", str(counter))
            .replace("$NUMBEROFFILES_", str(total))
            .replace("$CRLF_", "\r\n").replace("$TAB_", "\t"))


def playlist_bytes(section, entries, unicode):
    first = section_value(section, "FIRSTLINE")
    code = section_value(section, "CODELINE")
    end = section_value(section, "ENDLINE")
    total = len(entries)
    lines = []
    if first:
        lines.append(outer_line(first, total))
    lines += [code_line(code, e, i, total) for i, e in enumerate(entries, 1)]
    if end:
        lines.append(outer_line(end, total))
    text = "".join(line + "\r\n" for line in lines)
    if unicode == 1:
        return b"\xff\xfe" + text.encode("utf-16-le")
    if unicode == 2:
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    return text.encode("cp1252")


# --- Transcript lines, in the key order of vantorel-sim. -----------------


def line(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


def write_event(path, data, ok=True):
    return line({"event": "write", "path": path, "hex": data.hex(), "ok": ok})


def start_event(command_line, show=1, started=True):
    return line({"event": "start", "commandLine": command_line, "show": show, "started": started})


def question_event(result):
    look_font = {"face": "Arial", "points": 10}  # the sample look file's message box font
    controls = [
        {"id": None, "kind": "label", "text": message(23, []), "rect": [15, 13, 320, 20],
         "groupStart": True},
        {"id": 101, "kind": "defaultButton", "text": message(24, []), "rect": [10, 45, 110, 35],
         "tabStop": True},
        {"id": 102, "kind": "button", "text": message(25, []), "rect": [130, 45, 110, 35],
         "tabStop": True},
        {"id": 103, "kind": "button", "text": message(26, []), "rect": [250, 45, 110, 35],
         "tabStop": True},
    ]
    return line({"event": "dialog", "name": "question", "title": "Vantorel v1.53",
                 "client": [372, 90], "position": "centred", "font": look_font,
                 "background": None, "textColor": None, "controls": controls,
                 "result": result})


EXIT = line({"event": "exit", "code": 0})

# --- Scenarios. ----------------------------------------------------------


def playlist_path(extension):
    return PROGRAM_FOLDER + "VNTRLlaylist." + extension


def scenario(fmt, changes, old=None, old_attributes=None, answers=(), deny_write=False,
             messages=()):
    layout = FORMATS[fmt]
    files = [
        {"path": PROGRAM_FOLDER + "Default.LNG",
         "text": language_text(QUESTION_NUMBERS + tuple(messages))},
        {"path": PROGRAM_FOLDER + "VNTRL_Look.INI", "text": LOOK},
        {"path": PROGRAM_FOLDER + "VNTRL.INI", "text": configured(layout["section"], changes)},
    ]
    if old is not None:
        entry = {"path": playlist_path(fmt)}
        if old.startswith(BOM):  # no code page holds the mark: given as bytes
            entry["hex"] = (b"\xef\xbb\xbf" + old[1:].encode("cp1252")).hex()
        else:
            entry["text"] = old
        if old_attributes:
            entry["attributes"] = old_attributes
        files.append(entry)
    if deny_write:
        files.append({"path": PROGRAM_FOLDER, "denyWrite": True})
    files += [
        {"path": "C:\\Windows\\notepad.exe"},
        {"path": layout["player"]},
        {"path": LIST_FILE, "text": LIST_TEXT},
    ] + SELECTION_FILES
    data = {
        "commandLine": "\"" + PROGRAM_FOLDER + "Vantorel.exe\" " + layout["section"] + ":" + LIST_FILE,
        "registry": {"ProgramFilesDir": PROGRAM_FILES},
        "files": files,
    }
    if answers:
        data["answers"] = list(answers)
    return data


def click(control):
    return {"dialog": "question", "actions": [{"click": control}]}


def player_start(fmt):
    return start_event("\"" + FORMATS[fmt]["player"] + "\" \"" + playlist_path(fmt) + "\"")


def emit(name, data, transcript):
    (OUT / (name + ".json")).write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n",
                                        encoding="utf-8")
    (OUT / (name + ".expected")).write_text("\n".join(transcript + [EXIT]) + "\n",
                                            encoding="utf-8")


def main():
    for fmt, layout in FORMATS.items():
        section = layout["section"]
        path = playlist_path(fmt)
        clear = line({"event": "clearAttributes", "path": path})

        # A new playlist in each encoding. Without an old playlist nothing is
        # asked even in writing mode 2; with one, UNICODE 1 and 2 still write
        # anew without asking, since they force writing mode 0.
        emit(f"direct-{fmt}-new-ansi",
             scenario(fmt, {"UNICODE": "0", "WRITINGMODE": "2"}),
             [write_event(path, playlist_bytes(section, FILE_SET, 0)), player_start(fmt)])
        for unicode, name in ((1, "utf16"), (2, "utf8")):
            emit(f"direct-{fmt}-new-{name}",
                 scenario(fmt, {"UNICODE": str(unicode), "WRITINGMODE": "2"}, old=layout["old"]),
                 [clear, write_event(path, playlist_bytes(section, FILE_SET, unicode)),
                  player_start(fmt)])

        # Adding, after and before the old entries. The old playlist is
        # read-only: its attributes are cleared before it is rewritten.
        after = layout["retained"] + FILE_SET
        before = FILE_SET + layout["retained"]
        emit(f"direct-{fmt}-add-after",
             scenario(fmt, {"UNICODE": "0", "WRITINGMODE": "1", "APPENDPOSITION": "0"},
                      old=layout["old"], old_attributes="RA"),
             [clear, write_event(path, playlist_bytes(section, after, 0)), player_start(fmt)])
        emit(f"direct-{fmt}-add-before",
             scenario(fmt, {"UNICODE": "0", "WRITINGMODE": "1", "APPENDPOSITION": "1"},
                      old=layout["old"]),
             [clear, write_event(path, playlist_bytes(section, before, 0)), player_start(fmt)])

        # The question, answered each way.
        ask = {"UNICODE": "0", "WRITINGMODE": "2", "APPENDPOSITION": "1"}
        emit(f"direct-{fmt}-ask-new", scenario(fmt, ask, old=layout["old"], answers=[click(101)]),
             [clear, question_event(1), write_event(path, playlist_bytes(section, FILE_SET, 0)),
              player_start(fmt)])
        emit(f"direct-{fmt}-ask-add", scenario(fmt, ask, old=layout["old"], answers=[click(102)]),
             [clear, question_event(2), write_event(path, playlist_bytes(section, before, 0)),
              player_start(fmt)])
        emit(f"direct-{fmt}-ask-stop",
             scenario(fmt, ask, old=layout["old"], old_attributes="RHS", answers=[click(103)]),
             [clear, question_event(0)])

    # The other ways out of the question: Enter presses "New playlist",
    # Escape does nothing, the close command stops.
    m3u = FORMATS["m3u"]
    path = playlist_path("m3u")
    clear = line({"event": "clearAttributes", "path": path})
    ask = {"UNICODE": "0", "WRITINGMODE": "2", "APPENDPOSITION": "0"}
    emit("direct-m3u-ask-enter",
         scenario("m3u", ask, old=m3u["old"],
                  answers=[{"dialog": "question", "actions": [{"key": "Enter"}]}]),
         [clear, question_event(1), write_event(path, playlist_bytes("M3U Player", FILE_SET, 0)),
          player_start("m3u")])
    emit("direct-m3u-ask-escape-then-add",
         scenario("m3u", ask, old=m3u["old"],
                  answers=[{"dialog": "question", "actions": [{"key": "Escape"}, {"click": 102}]}]),
         [clear, question_event(2),
          write_event(path, playlist_bytes("M3U Player", m3u["retained"] + FILE_SET, 0)),
          player_start("m3u")])
    emit("direct-m3u-ask-close",
         scenario("m3u", ask, old=m3u["old"],
                  answers=[{"dialog": "question", "actions": [{"close": True}]}]),
         [clear, question_event(0)])

    # A playlist that cannot be written: the old one stays as it was (the
    # write reports ok false), the user is told so (message 63, with the
    # exclamation icon) and the player is started all the same.
    text = message(63, [("[^PLAYLIST^]", path), ("[^CHOSENPLAYER^]", "M3U PLAYER")])
    emit("direct-m3u-write-denied",
         scenario("m3u", {"UNICODE": "0", "WRITINGMODE": "0"}, old=m3u["old"], deny_write=True,
                  answers=[{"messagebox": 1}], messages=[63]),
         [clear, write_event(path, playlist_bytes("M3U Player", FILE_SET, 0), ok=False),
          line({"event": "messagebox", "text": text, "title": "Vantorel v1.53", "style": 48,
                "button": 1}),
          player_start("m3u")])

    # An old line that the expressions cannot cut: the entry would end where
    # the first match ends, before it begins (message 9). The configuration
    # opens in the editor; nothing is written and no player starts.
    pls = FORMATS["pls"]
    expressions = {"RETRIEVEREGEXP": "^File[0-9]+=", "RETRIEVEREGEXLEFT": "=",
                   "RETRIEVEREGEXRIGHT": ""}
    text = message(9, [("[^CHOSENPLAYER^]", "PLS PLAYER"),
                       ("[^READER^]", "File1=C:\\Old\\one.mp3"),
                       ("[^RETRIEVEREGEXP^]", "^File[0-9]+="),
                       ("[^RETRIEVEREGEXLEFT^]", "="),
                       ("[^RETRIEVEREGEXRIGHT^]", "")])
    emit("direct-pls-add-cut-fails",
         scenario("pls", dict(expressions, UNICODE="0", WRITINGMODE="1"), old=pls["old"],
                  answers=[{"messagebox": 1}], messages=[9]),
         [line({"event": "clearAttributes", "path": playlist_path("pls")}),
          line({"event": "messagebox", "text": text, "title": "Vantorel v1.53", "style": 64,
                "button": 1}),
          start_event("Notepad.exe \"" + PROGRAM_FOLDER + "VNTRL.INI\"")])

    # Expressions that need too much work on an old line (three groups read
    # back by three back-references over 300 equal letters): the reading
    # stops there rather than skip the line (message 62), and the playlist
    # stays as it was, as with a line that cannot be cut.
    heavy = {"RETRIEVEREGEXP": "(a*)(a*)(a*)\\01\\02\\03b", "RETRIEVEREGEXLEFT": "",
             "RETRIEVEREGEXRIGHT": ""}
    long_line = "File1=C:\\Old\\" + "a" * 300 + "xb.mp3"
    old = "[playlist]\r\n" + long_line + "\r\nNumberOfEntries=1\r\nVersion=2\r\n"
    text = message(62, [("[^CHOSENPLAYER^]", "PLS PLAYER"), ("[^READER^]", long_line),
                        ("[^RETRIEVEREGEXP^]", heavy["RETRIEVEREGEXP"]),
                        ("[^RETRIEVEREGEXLEFT^]", ""), ("[^RETRIEVEREGEXRIGHT^]", "")])
    emit("direct-pls-add-too-much-work",
         scenario("pls", dict(heavy, UNICODE="0", WRITINGMODE="1"), old=old,
                  answers=[{"messagebox": 1}], messages=[62]),
         [line({"event": "clearAttributes", "path": playlist_path("pls")}),
          line({"event": "messagebox", "text": text, "title": "Vantorel v1.53", "style": 64,
                "button": 1}),
          start_event("Notepad.exe \"" + PROGRAM_FOLDER + "VNTRL.INI\"")])


if __name__ == "__main__":
    main()
