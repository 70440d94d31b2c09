#!/usr/bin/env bash
# Fresh machine: install the packages, build everything, run the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
./scripts/main-job.sh
