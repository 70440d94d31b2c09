#!/usr/bin/env bash
# Makes the Debian package of the Linux program from a host build (default
# build) and checks it with Debian's own tools: lintian must report no
# error and no warning, and the desktop entry must be valid.
#
#   scripts/check-package.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
desktop-file-validate package/linux/vantorel.desktop
rm -f "$build"/vantorel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/vantorel_*.deb)
# lintian warns on standard error when it runs as root; its findings go to
# standard output.
lintian --fail-on error,warning --info "$package" 2>/dev/null
echo "check-package: $package: lintian and desktop-file-validate found nothing"
