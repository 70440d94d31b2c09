#!/usr/bin/env python3
"""Writes the simulator scenarios for names in any script into tests/sim/.

Each scenario's expected transcript is worked out here, independently of the
program: the playlist bytes from the names and the section's encoding, the
player's command line from the paths. Run it again after changing a case;
tests/sim/run-scenarios.sh then compares the program with these files.
"""
import json
from pathlib import Path

OUT = Path(__file__).resolve().parents[1] / "tests" / "sim"
PROGRAM_DIR = "C:\\Vantorel\\"
PLAYER = "C:\\P\\p.exe"
LNG = ("14=No section [^CHOSENPLAYER^]\r\n"
       "23=A playlist already exists. What should be done?\r\n24=New playlist\r\n"
       "25=Add to playlist\r\n26=&Cancel\r\n"
       "60=[^NUMBER^] file(s) lost in [[^CHOSENPLAYER^]], first: [^FILE^]\r\n")

CYRILLIC = "C:\\Музыка\\Кино – Группа крови.mp3"
CJK = "C:\\音楽\\東京 & 大阪.flac"
EMOJI = "C:\\Mix\\🎵 50% #1 Café €.mp3"
NAMES = [CYRILLIC, CJK, EMOJI]


def section(name, extension, unicode, codeline="$FULLFILENAME_", extra=""):
    return (f"[{name}]\r\nPLAYER={PLAYER}\r\nEXTENSION={extension}\r\n"
            f"CODELINE={codeline}\r\nUNICODE={unicode}\r\n{extra}")


def utf16_list(paths, tail=b""):
    return "fffe" + ("".join(p + "\r\n" for p in paths)).encode("utf-16-le").hex() + tail.hex()


def files(ini, listfile, extra=(), ini_hex=None, program_dir=PROGRAM_DIR):
    out = [{"path": program_dir + "Default.LNG", "text": LNG},
           {"path": program_dir + "VNTRL_Look.INI", "text": ""}]
    out.append({"path": program_dir + "VNTRL.INI", "hex": ini_hex} if ini_hex
               else {"path": program_dir + "VNTRL.INI", "text": ini})
    out.append({"path": PLAYER})
    out.append(dict(listfile, path="C:\\Temp\\sel.txt"))
    out.extend(extra)
    return out


def write(path, data):
    return {"event": "write", "path": path, "hex": data.hex(), "ok": True}


def start(playlist):
    return {"event": "start", "commandLine": f'"{PLAYER}" "{playlist}"', "show": 1, "started": True}


def lines(entries, first=None):
    body = ([first] if first else []) + entries
    return "".join(e + "\r\n" for e in body)


def scenario(name, mode, ini, listfile, events, extra=(), **keys):
    program_dir = keys.pop("program_dir", PROGRAM_DIR)
    data = {"commandLine": f'"{program_dir}Vantorel.exe" {mode}:C:\\Temp\\sel.txt'}
    if program_dir != PROGRAM_DIR:
        data["program"] = program_dir + "Vantorel.exe"
    data.update(keys)
    data["files"] = files(ini, listfile, extra, keys.pop("ini_hex", None), program_dir)
    data.pop("ini_hex", None)
    (OUT / f"{name}.json").write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n",
                                      encoding="utf-8")
    events = events + [{"event": "exit", "code": 0}]
    (OUT / f"{name}.expected").write_text(
        "".join(json.dumps(e, ensure_ascii=False, separators=(",", ":")) + "\n" for e in events),
        encoding="utf-8")


def main():
    utf16 = {"hex": utf16_list(NAMES)}
    playlist = PROGRAM_DIR + "VNTRLlaylist.m3u"

    # One UTF-16 list file into the three Unicode encodings.
    text = lines(NAMES)
    for suffix, unicode, data in (
            ("utf8-mark", 2, b"\xef\xbb\xbf" + text.encode("utf-8")),
            ("utf16", 1, b"\xff\xfe" + text.encode("utf-16-le")),
            ("utf8", 3, text.encode("utf-8"))):
        scenario(f"unicode-utf16-list-to-{suffix}", "Tune", section("Tune", "m3u", unicode),
                 utf16, [write(playlist, data), start(playlist)])

    # The same into an ANSI playlist: names that 1252 cannot hold are written
    # by their short paths where every name on the way has one...
    shorts = [{"path": "C:\\Музыка\\", "shortName": "9D2B~1"},
              {"path": CYRILLIC, "shortName": "D0E1~1.MP3"},
              {"path": "C:\\音楽\\", "shortName": "6C34~1"},
              {"path": CJK, "shortName": "A77F~1.FLA"},
              {"path": "C:\\Mix\\", "shortName": "MIX"},
              {"path": EMOJI, "shortName": "50CAFE~1.MP3"}]
    ansi = lines(["C:\\9D2B~1\\D0E1~1.MP3", "C:\\6C34~1\\A77F~1.FLA", "C:\\MIX\\50CAFE~1.MP3"])
    scenario("unicode-ansi-playlist-short-names", "Tune", section("Tune", "m3u", 0), utf16,
             [write(playlist, ansi.encode("cp1252")), start(playlist)], shorts)
    # ... and without short names, "?" stands in and one message says so.
    lost = lines([CYRILLIC, CJK, EMOJI])
    lost_bytes = lost.encode("cp1252", errors="replace")
    scenario("unicode-ansi-playlist-without-short-names", "Tune", section("Tune", "m3u", 0), utf16,
             [write(playlist, lost_bytes),
              {"event": "messagebox", "text": f"3 file(s) lost in [TUNE], first: {CYRILLIC}",
               "title": "Vantorel v1.53", "style": 48, "button": 1, "unanswered": True},
              start(playlist)])

    # A Cyrillic Windows with an ANSI list file: the same bytes come out.
    cyr = ["C:\\Музыка\\Кино.mp3", "C:\\Музыка\\Ёлка.mp3"]
    scenario("unicode-code-page-1251-ansi-list", "Tune", section("Tune", "m3u", 0),
             {"text": lines(cyr)}, [write(playlist, lines(cyr).encode("cp1251")), start(playlist)],
             codePage=1251)

    # Code page 65001: the ANSI code page is UTF-8.
    scenario("unicode-code-page-65001", "Tune", section("Tune", "m3u", 0),
             {"text": lines(NAMES)}, [write(playlist, lines(NAMES).encode("utf-8")), start(playlist)],
             codePage=65001)

    # A program folder named in Cyrillic.
    cyr_dir = "C:\\Программы\\Vantorel\\"
    cyr_playlist = cyr_dir + "VNTRLlaylist.m3u"
    scenario("unicode-program-folder-cyrillic", "Tune", section("Tune", "m3u", 3), utf16,
             [write(cyr_playlist, lines(NAMES).encode("utf-8")), start(cyr_playlist)],
             program_dir=cyr_dir)

    # A selected folder (listed without its "\") whose files have Unicode names.
    folder_files = [{"path": "C:\\Музыка\\Кино.mp3"}, {"path": "C:\\Музыка\\東京.mp3"},
                    {"path": "C:\\Музыка\\Ёлка\\🎵.mp3"}]
    expanded = ["C:\\Музыка\\Кино.mp3", "C:\\Музыка\\東京.mp3", "C:\\Музыка\\Ёлка\\🎵.mp3"]
    scenario("unicode-folder-expansion", "Tune", section("Tune", "m3u", 3),
             {"hex": utf16_list(["C:\\Музыка"])},
             [write(playlist, lines(expanded).encode("utf-8")), start(playlist)], folder_files)

    # Adding to a UTF-8 playlist without mark keeps the old entries exactly.
    old = ["C:\\Старое\\Песня.mp3", "C:\\旧\\歌.mp3"]
    m3u8 = PROGRAM_DIR + "VNTRLlaylist.m3u8"
    add = "WRITINGMODE=1\r\nRETRIEVEREGEXP=^[^#].*\r\nFIRSTLINE=#EXTM3U\r\n"
    scenario("unicode-add-to-utf8-playlist", "Tune", section("Tune", "m3u8", 3, extra=add),
             {"hex": utf16_list([CYRILLIC])},
             [{"event": "clearAttributes", "path": m3u8},
              write(m3u8, lines(old + [CYRILLIC], "#EXTM3U").encode("utf-8")), start(m3u8)],
             [{"path": m3u8, "hex": lines(old, "#EXTM3U").encode("utf-8").hex()}])

    # Adding to an XML playlist whose names hold "&", "%" and "#": escaped
    # titles, file URIs, and the old entries come back intact.
    xspf = PROGRAM_DIR + "VNTRLlaylist.xspf"
    xml_section = section(
        "Tune", "xspf", 3,
        codeline="<track>$CRLF_<location>$FILEURI_</location>$CRLF_<title>$FILENAME_</title>$CRLF_</track>",
        extra=("FIRSTLINE=<?xml version=\"1.0\" encoding=\"UTF-8\"?>$CRLF_<playlist version=\"1\" "
               "xmlns=\"http://xspf.org/ns/0/\">$CRLF_<trackList>\r\n"
               "ENDLINE=</trackList>$CRLF_</playlist>\r\nRETRIEVEREGEXP=^<location>.+</location>$\r\n"
               "RETRIEVEREGEXLEFT=<location>\r\nRETRIEVEREGEXRIGHT=</location>\r\n"
               "WRITINGMODE=1\r\nESCAPE=1\r\n"))
    from urllib.parse import quote

    def uri(path):
        return "file:///" + quote(path.replace("\\", "/"), safe="/:")

    def xml(paths):
        body = ['<?xml version="1.0" encoding="UTF-8"?>',
                '<playlist version="1" xmlns="http://xspf.org/ns/0/">', "<trackList>"]
        for p in paths:
            title = p.rsplit("\\", 1)[1].replace("&", "&amp;")
            body += ["<track>", f"<location>{uri(p)}</location>", f"<title>{title}</title>", "</track>"]
        body += ["</trackList>", "</playlist>"]
        return "".join(b + "\r\n" for b in body).encode("utf-8")

    old_xml = ["C:\\Rock & Roll\\100% Hits #2.mp3", "C:\\Ünïcödé\\a&b.mp3"]
    scenario("unicode-add-to-xml-playlist", "Tune", xml_section, {"hex": utf16_list([CJK])},
             [{"event": "clearAttributes", "path": xspf},
              write(xspf, xml(old_xml + [CJK])), start(xspf)],
             [{"path": xspf, "hex": xml(old_xml).hex()}])

    # Bad list files: an odd last byte of a UTF-16 file, a lone surrogate, an
    # ill-formed byte after a UTF-8 mark. Good entries are kept; the bad part
    # becomes U+FFFD.
    lone = "fffe" + "C:\\a.mp3\r\n".encode("utf-16-le").hex() + "00d8" + "C:\\b.mp3\r\n".encode(
        "utf-16-le").hex()
    bad_cases = (
        ("unicode-bad-list-odd-byte", {"hex": utf16_list(["C:\\a.mp3"]) + "41"},
         ["C:\\a.mp3", "\ufffd"]),
        ("unicode-bad-list-lone-surrogate", {"hex": lone}, ["C:\\a.mp3", "\ufffdC:\\b.mp3"]),
        ("unicode-bad-list-utf8-mark", {"hex": "efbbbf" + b"C:\\a.mp3\r\nC:\\\xff.mp3\r\n".hex()},
         ["C:\\a.mp3", "C:\\\ufffd.mp3"]),
    )
    for name, listfile, entries in bad_cases:
        scenario(name, "Tune", section("Tune", "m3u", 3), listfile,
                 [write(playlist, lines(entries).encode("utf-8")), start(playlist)])

    # A configuration file that Notepad saved as UTF-8 with its mark.
    ini = section("Tune", "m3u", 3)
    scenario("unicode-configuration-with-mark", "Tune", None, {"text": "C:\\a.mp3\r\n"},
             [write(playlist, b"C:\\a.mp3\r\n"), start(playlist)],
             ini_hex=(b"\xef\xbb\xbf" + ini.encode("utf-8")).hex())

    # A Central European Windows: the names go out in code page 1250.
    czech = ["C:\\Hudba\\Řeka.mp3", "C:\\Hudba\\Žluťoučký kůň.mp3"]
    scenario("unicode-code-page-1250-ansi-list", "Tune", section("Tune", "m3u", 0),
             {"text": lines(czech)}, [write(playlist, lines(czech).encode("cp1250")), start(playlist)],
             codePage=1250)

    # A Unicode registry value for %PROGRAM FILES%, and a selected folder
    # named in other letter cases than on the disk: names compare without
    # regard to case beyond ASCII too, and the listing gives the names.
    player = "C:\\Программы\\Плеер\\p.exe"
    placeholder = section("Tune", "m3u", 3).replace(PLAYER, "%PROGRAM FILES%\\Плеер\\p.exe")
    on_disk = [{"path": "C:\\МУЗЫКА\\ÄRGER.mp3"}, {"path": "C:\\Музыка\\Ёлка.mp3"}, {"path": player}]
    listed = ["C:\\музыка\\ÄRGER.mp3", "C:\\музыка\\Ёлка.mp3"]
    scenario("unicode-registry-and-case-blind-names", "Tune", None,
             {"hex": utf16_list(["C:\\музыка\\"])},
             [write(playlist, lines(listed).encode("utf-8")),
              {"event": "start", "commandLine": f'"{player}" "{playlist}"', "show": 1,
               "started": True}],
             on_disk, registry={"ProgramFilesDir": "C:\\Программы"},
             ini_hex=placeholder.encode("utf-8").hex())

    # A short name for a file but none for its folder, which is only implied:
    # the path has no short form, so the ANSI playlist cannot hold it truly.
    implied = "C:\\Музыка\\Кино.mp3"
    scenario("unicode-short-name-in-an-implied-folder", "Tune", section("Tune", "m3u", 0),
             {"hex": utf16_list([implied])},
             [write(playlist, lines([implied]).encode("cp1252", errors="replace")),
              {"event": "messagebox", "text": f"1 file(s) lost in [TUNE], first: {implied}",
               "title": "Vantorel v1.53", "style": 48, "button": 1, "unanswered": True},
              start(playlist)],
             [{"path": implied, "shortName": "B3F2~1.MP3"}])


if __name__ == "__main__":
    main()
