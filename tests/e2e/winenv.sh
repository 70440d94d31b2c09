# Wine and X for the end-to-end tests and the main job: an X server of our
# own on a free display, a fresh Wine prefix that is ready quickly, and the
# removal of both. Sourced by tests/e2e/run-e2e.sh and scripts/main-job.sh.
#
# Every function reports a problem on standard error, after the caller's name
# in winenv_who, and returns non-zero; the caller decides what that means for
# it. winenv_cleanup undoes what the
# others did and may run at any point (it is meant for an EXIT trap).

winenv_who=${winenv_who:-winenv}
winenv_xvfb_pid=""

winenv_say() {
  echo "$winenv_who: $*" >&2
}

# winenv_check_tools TOOL...: every tool is on the PATH.
winenv_check_tools() {
  local tool missing=0
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      winenv_say "$tool is missing (scripts/install-deps.sh installs it)"
      missing=1
    fi
  done
  return $missing
}

# Debian's `wine` command starts Wine's 32-bit loader whenever wine32 is
# installed, and that loader hands 64-bit programs on to the 64-bit one. Some
# virtual machines run 64-bit code only: their kernel refuses every i386
# program with "Exec format error", that loader included, and with it every
# Wine command, wineboot too.

# winenv_runs_32bit: this machine runs 32-bit x86 programs.
winenv_runs_32bit() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# winenv_no_32bit: the callers' report of such a machine, with what it says
# when Wine's 32-bit loader is started.
winenv_no_32bit() {
  local refusal
  refusal=$( (/usr/lib/wine/wine --version 2>&1 </dev/null || true) | tail -n 1 |
            sed 's/^.*: line [0-9]*: //')
  echo "this machine runs no 32-bit code (Wine's 32-bit loader: $refusal)"
}

# winenv_exe_is_32bit FILE: FILE is a 32-bit (i386) Windows program: the
# machine field of its PE header, found through the offset at 0x3c.
winenv_exe_is_32bit() {
  local header machine
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' ')
  [ "$machine" = 014c ]
}

# winenv_use_64bit_loader FOLDER: on a machine that runs no 32-bit code,
# `wine` and `wine-stable` (which wineboot and Wine's other tools call) are
# put into FOLDER, first on the PATH, as the 64-bit loader; 64-bit programs
# then run as they would through the 32-bit one. Elsewhere nothing changes.
winenv_use_64bit_loader() {
  local folder=$1 name
  if winenv_runs_32bit; then
    return 0
  fi
  mkdir -p "$folder"
  for name in wine wine-stable; do
    printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$folder/$name"
    chmod +x "$folder/$name"
  done
  export PATH="$folder:$PATH"
  export WINELOADER=/usr/lib/wine/wine64
  winenv_say "this machine runs no 32-bit code; Wine runs through its 64-bit loader"
}

# winenv_start_xvfb LOG: starts Xvfb on a display that no other X server
# uses and exports DISPLAY. A display taken by someone else between the look
# and the start (another test run starting at the same moment) makes Xvfb
# fail at once; the next free display is tried then.
winenv_start_xvfb() {
  local log=$1 n attempts=0
  for n in $(seq 91 150); do
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
      continue
    fi
    attempts=$((attempts + 1))
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$log" 2>&1 &
    winenv_xvfb_pid=$!
    local tick
    for tick in $(seq 1 100); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$winenv_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$winenv_xvfb_pid" 2>/dev/null || true
    wait "$winenv_xvfb_pid" 2>/dev/null || true
    winenv_xvfb_pid=""
    if [ "$attempts" -ge 3 ]; then
      break
    fi
  done
  if [ "$attempts" -eq 0 ]; then
    winenv_say "no free X display"
  else
    winenv_say "Xvfb did not start:"
    cat "$log" >&2
  fi
  return 1
}

# winenv_display_usable: DISPLAY names an X server that answers.
winenv_display_usable() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 </dev/null
}

# winenv_make_prefix FOLDER LOG [unmanaged]: a new 64-bit Wine prefix (which
# runs 32-bit programs too, with Debian's wine32) in
# FOLDER (which must not exist yet), exported as WINEPREFIX together with the
# settings every later Wine command of the caller needs. Without the Mono and
# Gecko installers (nothing here needs them) the prefix is ready in about 20
# seconds.
#
# "unmanaged" is for an X server without a window manager (Xvfb): Wine's X11
# driver would wait up to two seconds for a window manager to confirm that a
# closed window is gone. Unmanaged windows are drawn and closed by Wine
# itself, at once. On a real desktop the window manager should keep managing
# the windows, so the setting is left alone there.
winenv_make_prefix() {
  local folder=$1 log=$2 mode=${3:-}
  export WINEPREFIX="$folder"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=C.UTF-8
  unset LC_ALL
  if ! wineboot -i </dev/null >"$log" 2>&1; then
    winenv_say "wineboot failed:"
    cat "$log" >&2
    return 1
  fi
  wineserver -w
  if [ "$mode" = unmanaged ]; then
    cat >>"$WINEPREFIX/user.reg" <<'EOF'

[Software\\Wine\\X11 Driver]
"Managed"="N"
EOF
  fi
}

# winenv_cleanup: ends every process of the prefix and the X server started
# here. The prefix folder itself belongs to the caller.
winenv_cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$winenv_xvfb_pid" ]; then
    kill "$winenv_xvfb_pid" 2>/dev/null || true
    wait "$winenv_xvfb_pid" 2>/dev/null || true
    winenv_xvfb_pid=""
  fi
  return 0
}

# winenv_ms_since START: milliseconds since START (a `date +%s%N` value).
winenv_ms_since() {
  echo $(( ($(date +%s%N) - $1) / 1000000 ))
}
