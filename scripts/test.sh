#!/usr/bin/env bash
# Installs what the build and the tests lack (as root on Debian), then builds and
# runs every test: the debug build, the sanitizer build and a clang build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" clang++:clang /usr/include/gtest/gtest.h:libgtest-dev tmux:tmux

jobs=$(nproc 2>/dev/null || echo 2)
for preset in dev asan clang; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
