#!/usr/bin/env bash
# The main job: installs what is missing, builds the Release build and runs the
# end-to-end demonstration of the `vesk` tool on the embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${VESK_DEMO_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vesk vesk_tool_docs  # the tool, its manual and completion
"$build/src/vesk" demo "$@"
echo
echo "The tool is $build/src/vesk: put it on PATH (or cmake --install $build) for the README's vesk examples."
