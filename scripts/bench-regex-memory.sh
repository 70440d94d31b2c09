#!/usr/bin/env bash
# The peak memory of whole runs whose retrieval expression is a plain literal
# of MEGABYTES (default 10) megabytes: the scenario tests/sim/direct-m3u-add-
# after.json, with the M3U player's RETRIEVEREGEXP made that literal, played
# by vantorel-sim under /usr/bin/time; then the same run with the scenario's
# own short expression, for comparison. Prints the maximum resident set size
# of each and the bytes per pattern byte the literal added.
#
#   scripts/bench-regex-memory.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
megabytes=${2:-10}
sim="$build/vantorel-sim"
[ -x "$sim" ] || { echo "no $sim: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$megabytes" "$work" <<'EOF'
import json, sys
megabytes, work = int(sys.argv[1]), sys.argv[2]
with open("tests/sim/direct-m3u-add-after.json", encoding="utf-8") as f:
    scenario = json.load(f)
# A literal that no line of the old playlist holds: every line is searched
# through to its end.
literal = ("Music" * (megabytes * 1024 * 1024 // 5 + 1))[: megabytes * 1024 * 1024]
for entry in scenario["files"]:
    if entry["path"] == "C:\\Vantorel\\VNTRL.INI":
        short = entry["text"]
        entry["text"] = short.replace("RETRIEVEREGEXP=^[^#].*\r\nRETRIEVEREGEXLEFT=\r\nRETRIEVEREGEXRIGHT=\r\nCOMMANDLINE=\"$PLAYLIST_\"\r\nWRITINGMODE=1",
                                      "RETRIEVEREGEXP=" + literal + "\r\nRETRIEVEREGEXLEFT=\r\nRETRIEVEREGEXRIGHT=\r\nCOMMANDLINE=\"$PLAYLIST_\"\r\nWRITINGMODE=1", 1)
        assert entry["text"] != short, "the M3U player's section changed"
with open(f"{work}/literal.json", "w", encoding="utf-8") as f:
    json.dump(scenario, f)
EOF

peak() {  # the maximum resident set size in kB of one run
  /usr/bin/time -v "$sim" "$1" 2>"$work/time" >"$work/transcript" || true
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time"
}
with=$(peak "$work/literal.json")
without=$(peak tests/sim/direct-m3u-add-after.json)
echo "peak with a ${megabytes} MB literal expression: $((with / 1024)) MB (${with} kB)"
echo "peak with the short expression:            $((without / 1024)) MB (${without} kB)"
echo "bytes per pattern byte added: $(((with - without) * 1024 / (megabytes * 1024 * 1024)))"
