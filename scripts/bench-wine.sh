#!/usr/bin/env bash
# Times whole runs of the real Windows program under Wine, side by side with
# minimal programs that do the same work, in one Wine prefix and one X
# server, interleaved, several times over:
#
#   many    Vantorel.exe, a direct run over a selected folder that holds
#           FILES files (100 to a folder, two levels of folders): the
#           playlist written, the player started
#   walker  tests/bench/walker.cc: the same tree listed with FindFirstFileW /
#           FindNextFileW, the same paths written to a file, nothing else
#   walker+start  the walker, then the same player started as Vantorel.exe
#           starts it
#   one     Vantorel.exe, a direct run with one selected file
#   hello   tests/bench/hello.cc: starts one child (the same stand-in player)
#           and ends
#
# The program folder is the shipped one (package/: the sample VNTRL.INI, the
# look file, the English messages as Default.LNG) with one player section
# added, [Bench]: a UTF-8 playlist (M3U8) of the full paths, the filter MP3,
# the stand-in player tests/bench/hello.cc. The tree's file names are UTF-8
# ("Track 17 été.mp3"). Before timing, the script checks that the direct run
# and the walker wrote the same bytes.
#
# Each timing is the wall-clock time of the whole `wine PROGRAM` command,
# beside the processor time (user and system) of that process, the Wine
# process that runs the program (the wine server's share is not in it); the
# peak memory is that process's peak resident set size. All three come from
# wait4 in tests/bench/measure.c, to the microsecond and the KiB. After each
# run the script waits, untimed, until the started player has run, so that
# runs do not overlap. Prints every run, then the medians, the load average
# and last the ratios of the medians.
#
#   scripts/bench-wine.sh [WINDOWS-BUILD-DIR] [--runs N] [--files N]
#                         [--baseline OTHER-Vantorel.exe]
#
# WINDOWS-BUILD-DIR (default build-win64) holds Vantorel.exe, walker.exe and
# hello.exe of one build: build-win64 runs under Wine's 64-bit loader,
# build-win32 (the program that ships) under the 32-bit one. --baseline adds "many" and "one" runs of
# another Vantorel.exe (an older build, say), in a program folder of its own,
# to the same rounds. --runs: rounds (default 11); --files: 100000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

win_build=build-win64
runs=11
files=100000
baseline=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    -*) echo "bench-wine: unknown option $1" >&2; exit 2 ;;
    *) win_build=$1; shift ;;
  esac
done
win_build=$(cd "$win_build" && pwd)

winenv_who=bench-wine
. "$root/tests/e2e/winenv.sh"

winenv_check_tools wine wineboot wineserver Xvfb python3 || exit 1
for file in "$win_build/Vantorel.exe" "$win_build/walker.exe" "$win_build/hello.exe" \
            ${baseline:+"$baseline"}; do
  if [ ! -f "$file" ]; then
    echo "bench-wine: $file is missing: build it first" >&2
    exit 1
  fi
done
if winenv_exe_is_32bit "$win_build/Vantorel.exe" && ! winenv_runs_32bit; then
  echo "bench-wine: $win_build holds a 32-bit program, and $(winenv_no_32bit)" >&2
  exit 1
fi
exec </dev/null

work=$(mktemp -d /tmp/vantorel-bench-wine.XXXXXX)
cleanup() {
  set +e
  winenv_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"${CC:-cc}" -O2 -o "$work/measure" tests/bench/measure.c

winenv_start_xvfb "$work/xvfb.log" || exit 1
winenv_use_64bit_loader "$work/bin"
winenv_make_prefix "$work/prefix" "$work/wineboot.log" unmanaged || exit 1
# One server for every run, as on a running desktop.
wineserver -p

python3 - "$root" "$win_build" "$WINEPREFIX/drive_c" "$runs" "$files" "$baseline" \
        "$work/measure" <<'EOF'
import shutil, sys, time
from pathlib import Path

root, win_build, drive_c = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
sys.path.insert(0, str(root / "tests" / "bench"))
import rounds  # noqa: E402
runs, files, baseline = int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
measure = sys.argv[7]

bench = drive_c / "bench"
tools = bench / "tools"
tools.mkdir(parents=True)
for name in ("walker.exe", "hello.exe"):
    shutil.copy(win_build / name, tools / name)
done = tools / "hello.exe.done"

SECTION = ("\r\n[Bench]\r\nPLAYER=C:\\bench\\tools\\hello.exe\r\nEXTENSION=m3u8\r\n"
           "FILTER=MP3\r\nCODELINE=$FULLFILENAME_\r\nUNICODE=3\r\nWRITINGMODE=0\r\n")

def program_folder(name, exe):
    folder = bench / name
    folder.mkdir()
    shutil.copy(exe, folder / "Vantorel.exe")
    shutil.copytree(root / "package" / "Language", folder / "Language")
    shutil.copy(root / "package" / "VNTRL_Look.INI", folder / "VNTRL_Look.INI")
    shutil.copy(root / "package" / "Language" / "English.LNG", folder / "Default.LNG")
    ini = (root / "package" / "VNTRL.INI").read_bytes()
    (folder / "VNTRL.INI").write_bytes(ini + SECTION.encode("ascii"))
    return folder

programs = {"": program_folder("prog", win_build / "Vantorel.exe")}
if baseline:
    programs[" (baseline)"] = program_folder("prog-baseline", Path(baseline))

rounds.media_tree(bench / "Media", files)
(bench / "one").mkdir()
(bench / "one" / "song.mp3").touch()
(bench / "walk").mkdir()
(bench / "many.txt").write_bytes(b"C:\\bench\\Media\\\r\n")
(bench / "one.txt").write_bytes(b"C:\\bench\\one\\song.mp3\r\n")

HELLO = r"C:\bench\tools\hello.exe"
variants = []  # (name, command line, starts a child)
for suffix, folder in programs.items():
    exe = f"C:\\bench\\{folder.name}\\Vantorel.exe"
    variants.append(("many" + suffix, [exe, r"Bench:C:\bench\many.txt"], True))
variants.append(("walker", [r"C:\bench\tools\walker.exe", "C:\\bench\\Media\\",
                            r"C:\bench\walk\walk.m3u8"], False))
variants.append(("walker+start", [r"C:\bench\tools\walker.exe", "C:\\bench\\Media\\",
                                  r"C:\bench\walk\walk.m3u8", HELLO], True))
for suffix, folder in programs.items():
    exe = f"C:\\bench\\{folder.name}\\Vantorel.exe"
    variants.append(("one" + suffix, [exe, r"Bench:C:\bench\one.txt"], True))
variants.append(("hello", [HELLO, "/start", HELLO], True))

usage_file = bench / "usage"

# Debian's `wine` is the 32-bit loader when wine32 is installed; it hands a
# 64-bit program to the 64-bit loader in a process of its own, which
# measure would not see. Each build is run by the loader of its kind.
def loader():
    data = (win_build / "Vantorel.exe").read_bytes()
    header = int.from_bytes(data[0x3C:0x40], "little")
    pe32_plus = data[header + 24:header + 26] == b"\x0b\x02"
    wine64 = Path("/usr/lib/wine/wine64")
    return str(wine64) if pe32_plus and wine64.exists() else "wine"

wine = loader()

def run(command, child):
    """Wall-clock seconds, processor seconds and peak RSS in MiB of one
    whole `wine` command."""
    if done.exists():
        done.unlink()
    # measure reports on the wine process that it starts; taken from this
    # script's own process, the peak would start from Python's.
    figures = rounds.measured(measure, usage_file, [wine] + command, "bench-wine", cwd=bench)
    if child:
        deadline = time.monotonic() + 30
        while not done.exists():
            if time.monotonic() > deadline:
                sys.exit(f"bench-wine: {' '.join(command)} did not start the player")
            time.sleep(0.01)
        time.sleep(0.1)  # the player's process ends
    return figures

# One untimed round: everything is in the caches, and the outputs agree.
outputs = {}
for name, command, child in variants:
    run(command, child)
    if name.startswith("many"):
        folder = programs[name[len("many"):]]
        outputs[name] = (folder / "VNTRLlaylist.m3u8").read_bytes()
walked = (bench / "walk" / "walk.m3u8").read_bytes()
for name, written in outputs.items():
    if written != walked:
        sys.exit(f"bench-wine: the playlist of {name} differs from the walker's output")
lines = walked.count(b"\r\n")
if lines != files:
    sys.exit(f"bench-wine: the walker wrote {lines} paths, not {files}")

print(f"bench-wine: {files} files, {runs} rounds, {wine}, "
      f"load average {' '.join(rounds.load())}")
names = [name for name, _, _ in variants]
by_name = {name: (command, child) for name, command, child in variants}
figures, before, after = rounds.interleaved(names, runs, lambda name: run(*by_name[name]), "s")
pairs = []
for suffix in programs:
    pairs.append(("many" + suffix, "walker+start"))
    if suffix:
        pairs += [("many" + suffix, "walker"), ("one" + suffix, "hello")]
rounds.summary(names, runs, figures, (before, after), "s",
               pairs + [("many", "walker"), ("one", "hello")])
EOF
