#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target, taken from the simulator
scenarios (tests/sim/*.json, examples/*.json: the scenario files themselves,
their command lines and the files inside them) and from package/ (the sample
configuration, the look file, the language and look files of each language).

    seeds.py OUTPUT-FOLDER

makes OUTPUT-FOLDER/<target>/ for each target, one file per distinct seed,
named by its SHA-1 as libFuzzer names corpus files.
"""
import glob
import hashlib
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = ["regex", "regex_differential", "configuration", "look", "language", "command_line",
           "list_file", "read_back", "scenario"]
CODE_PAGES = {1250: "cp1250", 1251: "cp1251", 1252: "cp1252", 65001: "utf-8"}


def file_bytes(entry, code_page):
    """A scenario file's content as the simulated machine holds it."""
    if isinstance(entry.get("hex"), str):
        try:
            return bytes.fromhex(entry["hex"])
        except ValueError:
            return None
    text = entry.get("text", "")
    if not isinstance(text, str):
        return None
    try:
        return text.encode(CODE_PAGES.get(code_page, "cp1252"))
    except UnicodeEncodeError:
        return None


def decoded(data):
    """Bytes of a file as the program reads it: by mark, as UTF-8, else cp1252."""
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le", "replace")
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8", "replace")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252", "replace")


def sections(ini_text):
    """{UPPER NAME: {KEY: value}} of a configuration file's text."""
    result = {}
    current = None
    for raw in re.split(r"\r\n|\r", ini_text):
        line = raw.replace("\t", "").strip(" ")
        if not line or line.startswith(";"):
            continue
        if len(line) >= 3 and line[0] == "[" and line[-1] == "]":
            current = result.setdefault(line[1:-1].strip(" ").upper(), {})
            continue
        if current is not None and "=" in line[1:]:
            key, value = line.split("=", 1)
            current.setdefault(key.strip(" ").upper(), value.strip(" "))
    return result


class Seeds:
    def __init__(self, out):
        self.out = out
        self.seen = {t: set() for t in TARGETS}
        for t in TARGETS:
            os.makedirs(os.path.join(out, t), exist_ok=True)

    def add(self, target, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        if not data or len(data) > 64 * 1024:
            return
        name = hashlib.sha1(data).hexdigest()
        if name in self.seen[target]:
            return
        self.seen[target].add(name)
        with open(os.path.join(self.out, target, name), "wb") as f:
            f.write(data)


def expression_sets(configuration_texts):
    """(regexp, left, right, codeline, extension) of every player section."""
    found = []
    for text in configuration_texts:
        for name, keys in sections(text).items():
            if name == "AUTO DECISION":
                continue
            found.append((keys.get("RETRIEVEREGEXP", ""), keys.get("RETRIEVEREGEXLEFT", ""),
                          keys.get("RETRIEVEREGEXRIGHT", ""), keys.get("CODELINE", ""),
                          keys.get("EXTENSION", "").lower()))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: seeds.py OUTPUT-FOLDER")
    seeds = Seeds(sys.argv[1])
    configurations = []   # decoded texts
    playlists = []        # (extension, bytes)

    scenario_files = sorted(glob.glob(os.path.join(ROOT, "tests", "sim", "*.json")) +
                            glob.glob(os.path.join(ROOT, "examples", "*.json")))
    for path in scenario_files:
        with open(path, "rb") as f:
            raw = f.read()
        seeds.add("scenario", raw)
        try:
            scenario = json.loads(raw)
        except ValueError:
            continue
        if not isinstance(scenario, dict):
            continue
        if isinstance(scenario.get("commandLine"), str):
            seeds.add("command_line", scenario["commandLine"])
        code_page = scenario.get("codePage", 1252)
        files = scenario.get("files", [])
        if not isinstance(files, list):
            continue
        for entry in files:
            if not isinstance(entry, dict) or not isinstance(entry.get("path"), str):
                continue
            name = entry["path"].rsplit("\\", 1)[-1]
            lower = name.lower()
            data = file_bytes(entry, code_page)
            if data is None or not name:
                continue
            if lower == "vntrl_look.ini" or lower.endswith(".cfg"):
                seeds.add("look", data)
            elif lower.endswith(".ini"):
                seeds.add("configuration", data)
                configurations.append(decoded(data))
            elif lower.endswith(".lng"):
                seeds.add("language", data)
            elif lower.endswith(".txt"):
                seeds.add("list_file", data)
            elif lower.startswith("vntrllaylist."):
                playlists.append((lower.split(".", 1)[1], data))

    package = os.path.join(ROOT, "package")
    for path in sorted(glob.glob(os.path.join(package, "*.INI")) +
                       glob.glob(os.path.join(package, "Language", "*"))):
        with open(path, "rb") as f:
            data = f.read()
        lower = os.path.basename(path).lower()
        if lower == "vntrl_look.ini" or lower.endswith(".cfg"):
            seeds.add("look", data)
        elif lower.endswith(".ini"):
            seeds.add("configuration", data)
            configurations.append(decoded(data))
        elif lower.endswith(".lng"):
            seeds.add("language", data)

    # Each old playlist with the expressions of every section that writes its
    # kind, and each of its lines with each expression.
    for regexp, left, right, code_line, extension in expression_sets(configurations):
        for playlist_extension, data in playlists:
            if playlist_extension != extension:
                continue
            header = "\n".join([regexp, left, right, code_line]) + "\n"
            seeds.add("read_back", header.encode("utf-8") + data)
            for line in re.split(r"\r\n|\r", decoded(data)):
                for pattern in (regexp, left, right):
                    if pattern and line:
                        seeds.add("regex", pattern + "\r" + line.strip(" "))
                        seeds.add("regex_differential", pattern + "\r" + line.strip(" "))

    # The differential target reads the regex target's inputs: it starts from
    # that target's kept corpus too.
    for path in sorted(glob.glob(os.path.join(ROOT, "fuzz", "corpus", "regex", "*"))):
        with open(path, "rb") as f:
            seeds.add("regex_differential", f.read())


if __name__ == "__main__":
    main()
