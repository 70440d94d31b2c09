#!/usr/bin/env bash
# The main job: one run of the bundled example through the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
./build/vantorel-sim examples/direct-run.json
