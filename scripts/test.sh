#!/usr/bin/env bash
# Installs what the build and the tests lack (as root on Debian), then builds and
# runs every test: the debug build, the sanitizer build and a clang build, then
# short fuzz runs (FUZZ_SECONDS each, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" clang++:clang /usr/include/gtest/gtest.h:libgtest-dev tmux:tmux
# libFuzzer comes with the runtime package of the installed clang.
clang_major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
ensure_packages "dpkg:libclang-rt-${clang_major}-dev"

jobs=$(nproc 2>/dev/null || echo 2)
for preset in dev asan clang; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# Short fuzz runs of every target under AddressSanitizer and UBSan.
echo "== fuzz"
tests/fuzz/run.sh "${FUZZ_SECONDS:-30}"
