#!/usr/bin/env bash
# The main job: the bundled example run by the program that users download,
# under Wine. scripts/make-dist.sh makes the zip from build-win32 (the 32-bit
# Vantorel.exe); the zip is unpacked at C:\ of a fresh Wine prefix, and its
# folder is the program folder. Stand-in players go to the paths the sample
# VNTRL.INI names, the music folder of examples/main-job is selected in a
# list file, and the program runs as the file manager starts it:
# Vantorel.exe [CHOOSE]:<list>.
#
# On a desktop (DISPLAY reachable, CI unset, a terminal on standard input)
# the dialogs show there and the user answers them. Otherwise a private Xvfb
# is used and the job answers them itself: English, Yes to the look-file
# question, a screenshot of the choose box to dist/main-job/choose-box.png,
# the first player button; then a second run, which shows the choose box at
# once, and its first player button again.
#
# Prints the playlist written and the command line and show state the
# stand-in player received; the playlist is also copied to dist/main-job/.
# Exits non-zero with the reason when something failed. Wine and the X
# server end with the job; the prefix is removed.
#
# On a machine that runs no 32-bit code (some virtual machines run 64-bit
# code only) the zip is still made, but the job runs a copy of it that holds
# the 64-bit Vantorel.exe of build-win64 instead, and says so.
#
#   VANTOREL_MAIN_JOB_TIMEOUT   seconds for the choose box to appear under
#                               Xvfb (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
started=$(date +%s%N)

winenv_who=main-job
. "$root/tests/e2e/winenv.sh"

fail() {
  echo "main-job: FAILED: $*" >&2
  exit 1
}

# The program and the helpers that drive it, of one bitness (the helpers
# hook the program's window procedures).
check_build() {
  local file
  for file in Vantorel.exe fakeplayer.exe uiauto.exe uiauto_hook.dll; do
    [ -f "$1/$file" ] || fail "$1/$file is missing: run scripts/build.sh first"
  done
}

win_build="$root/build-win32"
check_build "$win_build"
winenv_check_tools wine wineboot wineserver python3 unzip zip || fail "tools are missing"
"$root/scripts/make-dist.sh" "$win_build" >/dev/null || fail "the zip could not be made"
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
archive="$root/dist/Vantorel-$version.zip"
[ -f "$archive" ] || fail "$archive is missing"

# The user's own desktop only when someone sits in front of it.
mode=xvfb
if [ -z "${CI+set}" ] && [ -t 0 ] && winenv_display_usable; then
  mode=desktop
fi
# Nothing below reads standard input; Wine must not wait on a terminal.
exec </dev/null

work=$(mktemp -d /tmp/vantorel-main-job.XXXXXX)
cleanup() {
  set +e
  winenv_cleanup
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! winenv_runs_32bit; then
  echo "main-job: NOTE: $(winenv_no_32bit); the job runs the zip with the 64-bit" \
       "Vantorel.exe of build-win64 in place of its 32-bit one"
  win_build="$root/build-win64"
  check_build "$win_build"
  "$root/scripts/make-dist.sh" "$win_build" "$work/stand-in" >/dev/null ||
    fail "the stand-in zip could not be made"
  archive="$work/stand-in/$(basename "$archive")"
  [ -f "$archive" ] || fail "$archive is missing"
  winenv_use_64bit_loader "$work/bin"
fi

if [ "$mode" = xvfb ]; then
  winenv_check_tools Xvfb import || fail "tools are missing"
  winenv_start_xvfb "$work/xvfb.log" || fail "no X server"
  winenv_make_prefix "$work/prefix" "$work/wineboot.log" unmanaged || fail "no Wine prefix"
  where="a private Xvfb ($DISPLAY)"
else
  winenv_make_prefix "$work/prefix" "$work/wineboot.log" || fail "no Wine prefix"
  where="the desktop ($DISPLAY)"
fi
echo "main-job: Wine prefix ready in $(winenv_ms_since "$started") ms, on $where"

status=0
python3 "$root/scripts/main-job.py" --zip "$archive" --windows-build "$win_build" \
  --example "$root/examples/main-job" --out "$root/dist/main-job" --display "$DISPLAY" \
  --mode "$mode" --timeout "${VANTOREL_MAIN_JOB_TIMEOUT:-60}" || status=$?
outcome=done
[ $status -eq 0 ] || outcome=failed
echo "main-job: $outcome in $(winenv_ms_since "$started") ms"
exit $status
