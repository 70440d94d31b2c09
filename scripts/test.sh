#!/usr/bin/env bash
# Every test: the unit tests and simulator scenarios (ctest), the Debian
# package checked by lintian, the same under
# AddressSanitizer and UBSan, every fuzz target for 30 s, then the Windows
# program end to end under Wine and Xvfb, both the 64-bit and the 32-bit
# build, the main job with the program of the distribution's zip, the
# Linux program under Xvfb, and the Linux program killed while it writes a
# long playlist. On a machine that runs no 32-bit code the 32-bit build is
# not run; the end of the output says so.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc 2>/dev/null || echo 2)"
./scripts/check-package.sh build
./scripts/sanitize.sh
./scripts/fuzz.sh 30
./tests/e2e/run-e2e.sh build-win64 build
./tests/e2e/run-e2e.sh build-win32 build
./scripts/main-job.sh
./tests/e2e-linux/run-e2e-linux.sh build
./scripts/kill-write.sh -n 30 build
# What this machine could not run is said once more at the end, where it is
# seen.
. tests/e2e/winenv.sh
if ! winenv_runs_32bit; then
  echo "test: NOTE: $(winenv_no_32bit): the 32-bit Windows build was built but not run," \
       "and the main job ran its zip with the 64-bit program"
fi
