#!/usr/bin/env python3
"""Writes the scenarios of old entries kept when adding into tests/sim/.

Two player sections write file URIs ($FILEURI_) and add to their old
playlist: an M3U in UTF-8 and an XSPF escaped for XML. Each old playlist
holds a file URI in every form that names a local file or a share (three
slashes, one slash, "localhost", a server, four slashes), a plain path, and
entries that name no file of this machine: web addresses of several schemes,
a file URI whose escape is no UTF-8, an escaped separator, a relative name.

The .expected transcripts are worked out here, not taken from the program:
a file URI is read as the path it names and written as the URI of that path
(percent-encoded UTF-8, "/" between names); every other entry comes out as
it stood in the old playlist. Run it from anywhere; it rewrites the
old-entries-*.json/.expected pairs.
"""

import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "sim"

PROGRAM_FOLDER = "C:\\Vantorel\\"
LIST_FILE = "C:\\Temp\\sel.txt"
PLAYER = "C:\\Players\\player.exe"
NEW_FILE = "C:\\Music\\Neu & jetzt.mp3"

UNRESERVED = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~")

# (entry as the old playlist has it, the path it names or None when it names
# no file of this machine)
OLD = [
    ("file:///C:/Music/a%20b.mp3", "C:\\Music\\a b.mp3"),
    ("file:/C:/Music/%C3%A9t%C3%A9.mp3", "C:\\Music\\\u00e9t\u00e9.mp3"),
    ("file://localhost/C:/Music/c.mp3", "C:\\Music\\c.mp3"),
    ("file://nas/music/d%20e.mp3", "\\\\nas\\music\\d e.mp3"),
    ("file:////nas/music/f.mp3", "\\\\nas\\music\\f.mp3"),
    ("C:\\Music\\g h.mp3", "C:\\Music\\g h.mp3"),
    ("http://radio.example/live%20stream.mp3", None),
    ("https://radio.example/a.mp3?x=1&y=2", None),
    ("rtsp://camera.example:554/live", None),
    ("mms://media.example/stream", None),
    ("file:///C:/Music/caf%E9.mp3", None),
    ("file:///C:/Music/a%2Fb.mp3", None),
    ("Music\\relative.mp3", None),
]


def file_uri(path):
    """The file URI of a Windows path: a drive's letter and colon kept, a
    share's server as the authority, every other byte of the UTF-8 but the
    unreserved ones and the separators percent-encoded."""
    if path.startswith("\\\\"):
        head, rest = "file:", path
    else:
        head, rest = "file:///" + path[:2], path[2:]
    out = []
    for byte in rest.encode("utf-8"):
        if byte in UNRESERVED or byte == ord("/"):
            out.append(chr(byte))
        elif byte == ord("\\"):
            out.append("/")
        else:
            out.append(f"%{byte:02X}")
    return head + "".join(out)


def xml_escaped(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def written(entry, path, escape):
    """(location, title) that adding writes for an old entry."""
    if path is not None:
        name = path.rsplit("\\", 1)[-1]
        return file_uri(path), xml_escaped(name) if escape else name
    # As it stood; the title is its part after the last "/" or "\".
    kept = xml_escaped(entry) if escape else entry
    return kept, kept.replace("\\", "/").rsplit("/", 1)[-1]


def line(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


SECTIONS = {
    "m3u": {
        "section": "URI M3U",
        "extension": "m3u8",
        "keys": "FIRSTLINE=#EXTM3U\r\nCODELINE=$FILEURI_\r\nRETRIEVEREGEXP=^[^#].*\r\n",
        "escape": False,
    },
    "xspf": {
        "section": "URI XSPF",
        "extension": "xspf",
        "keys": ("FIRSTLINE=<?xml version=\"1.0\" encoding=\"UTF-8\"?>$CRLF_<playlist version=\"1\" "
                 "xmlns=\"http://xspf.org/ns/0/\">$CRLF_<trackList>\r\n"
                 "CODELINE=<track>$CRLF_<location>$FILEURI_</location>$CRLF_"
                 "<title>$FILENAME_</title>$CRLF_</track>\r\n"
                 "ENDLINE=</trackList>$CRLF_</playlist>\r\n"
                 "RETRIEVEREGEXP=^<location>.+</location>$\r\n"
                 "RETRIEVEREGEXLEFT=<location>\r\nRETRIEVEREGEXRIGHT=</location>\r\nESCAPE=1\r\n"),
        "escape": True,
    },
}

XSPF_HEAD = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<playlist version=\"1\" "
             "xmlns=\"http://xspf.org/ns/0/\">\r\n<trackList>\r\n")
XSPF_TAIL = "</trackList>\r\n</playlist>\r\n"


def track(location, title):
    return f"<track>\r\n<location>{location}</location>\r\n<title>{title}</title>\r\n</track>\r\n"


def playlists(fmt):
    """The old playlist's text and the bytes of the new one."""
    escape = SECTIONS[fmt]["escape"]
    new_location, new_title = written(None, NEW_FILE, escape)
    if fmt == "m3u":
        old = "#EXTM3U\r\n" + "".join(entry + "\r\n" for entry, _ in OLD)
        new = "#EXTM3U\r\n" + "".join(written(e, p, escape)[0] + "\r\n" for e, p in OLD)
        new += new_location + "\r\n"
    else:
        old = XSPF_HEAD + "".join(track(xml_escaped(e), "old title") for e, _ in OLD) + XSPF_TAIL
        new = XSPF_HEAD + "".join(track(*written(e, p, escape)) for e, p in OLD)
        new += track(new_location, new_title) + XSPF_TAIL
    return old, new.encode("utf-8")


def scenario(fmt):
    layout = SECTIONS[fmt]
    old, _ = playlists(fmt)
    configuration = (f"[{layout['section']}]\r\nPLAYER={PLAYER}\r\nEXTENSION={layout['extension']}\r\n"
                     + layout["keys"] + "COMMANDLINE=\"$PLAYLIST_\"\r\nWRITINGMODE=1\r\nUNICODE=3\r\n")
    return {
        "commandLine": f"\"{PROGRAM_FOLDER}Vantorel.exe\" {layout['section']}:{LIST_FILE}",
        "files": [
            {"path": PROGRAM_FOLDER + "Default.LNG", "text": ""},
            {"path": PROGRAM_FOLDER + "VNTRL_Look.INI", "text": ""},
            {"path": PROGRAM_FOLDER + "VNTRL.INI", "text": configuration},
            {"path": PROGRAM_FOLDER + "VNTRLlaylist." + layout["extension"], "text": old},
            {"path": PLAYER},
            {"path": LIST_FILE, "text": NEW_FILE + "\r\n"},
            {"path": NEW_FILE},
        ],
    }


def main():
    for fmt, layout in SECTIONS.items():
        name = f"old-entries-{fmt}"
        playlist = PROGRAM_FOLDER + "VNTRLlaylist." + layout["extension"]
        _, new = playlists(fmt)
        transcript = [
            line({"event": "clearAttributes", "path": playlist}),
            line({"event": "write", "path": playlist, "hex": new.hex(), "ok": True}),
            line({"event": "start", "commandLine": f"\"{PLAYER}\" \"{playlist}\"", "show": 1,
                  "started": True}),
            line({"event": "exit", "code": 0}),
        ]
        (OUT / (name + ".json")).write_text(
            json.dumps(scenario(fmt), ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
        (OUT / (name + ".expected")).write_text("\n".join(transcript) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
