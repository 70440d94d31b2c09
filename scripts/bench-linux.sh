#!/usr/bin/env bash
# Times whole runs of the native Linux program on real files, side by side
# with minimal programs that do the same work, interleaved, several times
# over:
#
#   many    vantorel, a direct run (mpv:LIST) over a selected folder that
#           holds FILES files (100 to a folder, ten album folders to an
#           artist folder): the playlist written, the player started
#   walker  tests/bench/walker-posix.cc: the same tree listed in the same
#           order, the same playlist bytes written, the same player started
#   one     vantorel, a direct run with one selected file
#   hello   tests/bench/hello-posix.cc: starts the same player and ends
#
# The program runs in portable mode from a program folder of its own with
# the Linux sample configuration (its [mpv] section: an M3U8 playlist with
# file URIs) and English. "mpv" is a stand-in in PATH that leaves a mark and
# ends, since the time measured is the program's own; after each run the
# script waits, untimed, until the player has run, so that runs do not
# overlap. No dialog shows: each run's playlist is removed after it, so there
# is no old one to ask about. The tree's file names are UTF-8 ("Track 17
# été.mp3"). Before timing, the script checks that the program and the
# walker wrote the same bytes.
#
# Each timing comes from tests/bench/measure.c: the wall-clock time of the
# whole command, its processor time (user and system) and its peak resident
# set size, from wait4. Prints every run, the medians, the load average and
# last the ratios of the medians.
#
#   scripts/bench-linux.sh [LINUX-BUILD-DIR] [--runs N] [--files N]
#                          [--baseline OTHER-vantorel]
#
# LINUX-BUILD-DIR (default build) holds vantorel, walker and hello.
# --baseline adds "many" and "one" runs of another vantorel (an older
# build, say), in a program folder of its own, to the same rounds. --runs:
# rounds (default 11); --files: 100000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build
runs=11
files=100000
baseline=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    -*) echo "bench-linux: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
build=$(cd "$build" && pwd)
for file in "$build/vantorel" "$build/walker" "$build/hello" ${baseline:+"$baseline"}; do
  if [ ! -x "$file" ]; then
    echo "bench-linux: $file is missing: build it first" >&2
    exit 1
  fi
done
exec </dev/null

work=$(mktemp -d /tmp/vantorel-bench-linux.XXXXXX)
trap 'rm -rf "$work"' EXIT
"${CC:-cc}" -O2 -o "$work/measure" tests/bench/measure.c

python3 - "$root" "$build" "$work" "$runs" "$files" "$baseline" <<'EOF'
import os, shutil, sys, time
from pathlib import Path

root, build, work = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
sys.path.insert(0, str(root / "tests" / "bench"))
import rounds  # noqa: E402
runs, files, baseline = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
measure = work / "measure"

# The stand-in player, found in PATH as the sample configuration's "mpv".
bin_ = work / "bin"
bin_.mkdir()
player = bin_ / "mpv"
done = work / "played"
player.write_text(f'#!/bin/sh\n: >"{done}"\n')
player.chmod(0o755)
env = dict(os.environ, PATH=f"{bin_}:/usr/bin:/bin")

def program_folder(name, exe):
    folder = work / name
    folder.mkdir()
    shutil.copy(exe, folder / "vantorel")
    shutil.copy(root / "package" / "linux" / "VNTRL.INI", folder / "VNTRL.INI")
    shutil.copy(root / "package" / "VNTRL_Look.INI", folder / "VNTRL_Look.INI")
    shutil.copy(build / "share" / "Language" / "English.LNG", folder / "Default.LNG")
    return folder

programs = {"": program_folder("prog", build / "vantorel")}
if baseline:
    programs[" (baseline)"] = program_folder("prog-baseline", Path(baseline))

tree = work / "Media"
rounds.media_tree(tree, files)
(work / "one").mkdir()
(work / "one" / "only song.mp3").touch()
(work / "many.txt").write_text(f"{tree}/\n")
(work / "one.txt").write_text(f"{work}/one/only song.mp3\n")
walk = work / "walk"
walk.mkdir()

def player_arguments(playlist):
    # What the [mpv] section starts: the player's arguments of COMMANDLINE.
    return ["mpv", "--player-operation-mode=pseudo-gui", f"--playlist={playlist}"]

variants = []  # (name, command, the playlist it writes or None)
for suffix, folder in programs.items():
    variants.append(("many" + suffix, [str(folder / "vantorel"), f"mpv:{work}/many.txt"],
                     folder / "VNTRLlaylist.m3u8"))
walked = walk / "VNTRLlaylist.m3u8"
variants.append(("walker", [str(build / "walker"), f"{tree}/", str(walked)] +
                 player_arguments(walked), walked))
for suffix, folder in programs.items():
    variants.append(("one" + suffix, [str(folder / "vantorel"), f"mpv:{work}/one.txt"],
                     folder / "VNTRLlaylist.m3u8"))
variants.append(("hello", [str(build / "hello")] +
                 player_arguments(programs[""] / "VNTRLlaylist.m3u8"), None))

report = work / "usage"

def run(name, command, playlist, keep=False):
    """Wall-clock seconds, processor seconds and peak RSS in MiB of one
    whole command, which starts the player; the playlist it wrote is removed
    unless kept."""
    if done.exists():
        done.unlink()
    # Nothing of the script's own (the last run's files removed, the marker,
    # the report) is left to reach the disk: a run that flushes its playlist
    # then waits for its own writes only.
    os.sync()
    figures = rounds.measured(measure, report, command, "bench-linux", env=env)
    deadline = time.monotonic() + 30
    while not done.exists():
        if time.monotonic() > deadline:
            sys.exit(f"bench-linux: {name} did not start the player")
        time.sleep(0.002)
    time.sleep(0.02)  # the player's process ends
    if playlist is not None and playlist.exists() and not keep:
        playlist.unlink()
    return figures

# One untimed round: everything is in the caches, and the outputs agree.
outputs = {}
for name, command, playlist in variants:
    run(name, command, playlist, keep=True)
    if playlist is not None:
        outputs[name] = playlist.read_bytes()
        playlist.unlink()
for name in outputs:
    if name.startswith("many") and outputs[name] != outputs["walker"]:
        sys.exit(f"bench-linux: the playlist of {name} differs from the walker's output")
entries = outputs["walker"].count(b"\r\nfile://")
if entries != files:
    sys.exit(f"bench-linux: the walker wrote {entries} entries, not {files}")
print(f"bench-linux: the program and the walker wrote the same {len(outputs['walker'])} bytes "
      f"({entries} entries)")

print(f"bench-linux: {files} files, {runs} rounds, load average {' '.join(rounds.load())}")
names = [name for name, _, _ in variants]
by_name = {name: (command, playlist) for name, command, playlist in variants}
figures, before, after = rounds.interleaved(names, runs, lambda name: run(name, *by_name[name]),
                                            "ms")
pairs = [pair for suffix in programs if suffix
         for pair in (("many" + suffix, "walker"), ("one" + suffix, "hello"))]
rounds.summary(names, runs, figures, (before, after), "ms",
               pairs + [("many", "walker"), ("one", "hello")])
EOF
