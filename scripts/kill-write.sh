#!/usr/bin/env bash
# Kills the Linux program with SIGKILL while it writes a long playlist, again
# and again, and checks what each kill leaves: the playlist must be byte for
# byte the old one or the new one, and once one more run has written into the
# program folder, no file may be left there that was not there before.
#
#   scripts/kill-write.sh [-n KILLS] [LINUX-BUILD-DIR]    (default 200 kills, build)
#
# KILLS may also come from VANTOREL_KILLS. Nothing is built here: the program
# is taken from LINUX-BUILD-DIR (relative to the repository root). It runs in
# portable mode from a temporary folder (a VNTRL.INI beside a copy of the
# executable) with English and a player section whose player is /bin/true,
# writing its playlist anew (WRITINGMODE=0) over an old one, for a selected
# folder of 100,000 files. The new playlist's bytes come from one run that is
# not interrupted. Each kill comes at a random point of the write, told by the
# bytes the process has written (its wchar in /proc/PID/io), so that a busy
# machine does not move the kills away from the write: once a random share of
# the playlist has been written, or after its last byte within the time the
# rest of an uninterrupted run takes (flush, rename, start of the player).
#
# Prints the counts (kills, of them while the program still ran, and the
# outcomes old, new, other) and any file left behind, and exits non-zero when
# an outcome was neither old nor new or a file was left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
kills=${VANTOREL_KILLS:-200}
while getopts "n:" option; do
  case $option in
    n) kills=$OPTARG ;;
    *) echo "usage: $0 [-n KILLS] [LINUX-BUILD-DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:-build}" && pwd)
[ -x "$build/vantorel" ] || { echo "kill-write: $build/vantorel is missing: build it first" >&2; exit 1; }
[ -f "$build/share/Language/English.LNG" ] || { echo "kill-write: $build/share/Language is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/vantorel-kill-write.XXXXXX)
trap 'rm -rf "$work"' EXIT

app="$work/app"
mkdir -p "$app"
cp "$build/vantorel" "$app/"
cp "$root/package/VNTRL_Look.INI" "$app/"
cp "$build/share/Language/English.LNG" "$app/Default.LNG"
printf '%s\r\n' "[Stand-in]" "BUTTON_DISPLAY=1" "PLAYER=/bin/true" "EXTENSION=m3u8" \
  "WINDOWSTATE=1" "FIRSTLINE=#EXTM3U" 'CODELINE=#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_' \
  'COMMANDLINE="$PLAYLIST_"' "WRITINGMODE=0" "APPENDPOSITION=0" "UNICODE=3" >"$app/VNTRL.INI"

python3 - "$app" "$work" "$kills" <<'PY'
import os, random, signal, subprocess, sys, time
app, work, kills = sys.argv[1], sys.argv[2], int(sys.argv[3])
music = os.path.join(work, "music with a rather long folder name to make the playlist longer")
os.mkdir(music)
for i in range(100000):
    open(os.path.join(music, f"Artist {i % 97:02d} - Track {i:06d} of the collection.mp3"), "w").close()
listed = os.path.join(work, "list.txt")
with open(listed, "w") as f:
    f.write(music + "\n")
playlist = os.path.join(app, "VNTRLlaylist.m3u8")
old = b"#EXTM3U\r\n#EXTINF:-1,old.mp3\r\n/old/old.mp3\r\n"
env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
command = [os.path.join(app, "vantorel"), f"Stand-in:{listed}"]


def put_old():
    with open(playlist, "wb") as f:
        f.write(old)


def start():
    put_old()
    return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def written(process):
    """The bytes the process has written so far (its wchar), or None once
    it has ended."""
    if process.poll() is not None:
        return None
    try:
        with open(f"/proc/{process.pid}/io") as f:
            for line in f:
                if line.startswith("wchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None if process.poll() is not None else 0


def wait_written(process, count):
    """Waits until the process has written count bytes; False when it ended
    first."""
    while True:
        got = written(process)
        if got is None:
            return False
        if got >= count:
            return True


before = set(os.listdir(app)) | {os.path.basename(playlist)}

# One uninterrupted run: the new playlist's bytes. A second one: how long a
# run goes on after its last byte is written (flush, rename, start of the
# player, exit).
process = start()
process.wait()
with open(playlist, "rb") as f:
    new = f.read()
lines = new.count(b"\r\n")
if process.returncode != 0 or lines != 1 + 2 * 100000:
    sys.exit(f"kill-write: the uninterrupted run exited with {process.returncode} and wrote "
             f"{lines} lines, want {1 + 2 * 100000}")
process = start()
wait_written(process, len(new))
last_byte = time.monotonic()
process.wait()
tail = time.monotonic() - last_byte
print(f"kill-write: {kills} kills while the program writes {len(new)} bytes; after its last "
      f"byte a run goes on for {tail * 1000:.0f} ms", flush=True)

# Each kill comes at a random point of the write: once a random share of
# the playlist has been written, or (one kill in eleven) after the last byte
# within the time the rest of a run takes.
counts = {"old": 0, "new": 0, "other": 0}
running = 0
for _ in range(kills):
    process = start()
    share = random.uniform(0, 1.1)
    if share <= 1:
        wait_written(process, int(share * len(new)))
    elif wait_written(process, len(new)):
        time.sleep(random.uniform(0, tail))
    if process.poll() is None:
        running += 1
    process.send_signal(signal.SIGKILL)
    process.wait()
    try:
        with open(playlist, "rb") as f:
            got = f.read()
    except OSError:
        got = None
    counts["old" if got == old else "new" if got == new else "other"] += 1

# A further run that is not interrupted writes into the same folder.
process = start()
process.wait()
left = sorted(set(os.listdir(app)) - before)
print(f"kill-write: kills {kills} (while running {running}), old {counts['old']}, "
      f"new {counts['new']}, other {counts['other']}")
for name in left:
    print(f"kill-write: left behind: {name} ({os.lstat(os.path.join(app, name)).st_size} bytes)")
print(f"kill-write: files left behind after a further run: {len(left)}")
sys.exit(1 if counts["other"] or left else 0)
PY
