#!/usr/bin/env bash
# Builds the Debian packages (libvesk0, libvesk-dev, vesk) from a Release
# build installed under /usr, then inspects them (tests/install/inspect_packages.sh).
# The packages land in the build folder. Slow (a build of its own): CI may skip it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${VESK_PACKAGE_BUILD_DIR:-build/package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_DEBIAN_DOCS=ON >/dev/null
cmake --build "$build"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
bash tests/install/inspect_packages.sh "$build" "$PWD"
