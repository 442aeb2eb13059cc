#!/usr/bin/env bash
# Builds every libFuzzer target in tests/fuzz with clang (VESK_FUZZ), without
# running them: CI keeps them linking. Run one as tests/fuzz/CMakeLists.txt says.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VESK_FUZZ_BUILD_DIR:-build/fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVESK_FUZZ=ON \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_QT=OFF >/dev/null
cmake --build "$build" --target fuzz
