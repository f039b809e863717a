#!/usr/bin/env bash
# Installs what the build and the tests lack (as root on Debian), then builds and
# runs every test: the debug build, the sanitizer build, a clang build, cross
# builds for 64-bit ARM, 32-bit x86 and big-endian s390x run under qemu-user and a
# GCC Release build as a packager makes it, then the installed programs and the
# Debian package (hardening-check, help2man, lintian), then short fuzz runs
# (FUZZ_SECONDS each, default 30), the Windows programs cross-built with MinGW-w64
# and tested under wine, and last a second build of the package and the zip from
# a copy of the sources, which must give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" clang++:clang /usr/include/gtest/gtest.h:libgtest-dev tmux:tmux \
  screen:screen pkg-config:pkg-config /usr/include/vterm.h:libvterm-dev \
  /usr/include/mpfr.h:libmpfr-dev
# libFuzzer comes with the runtime package of the installed clang.
clang_major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
ensure_packages "dpkg:libclang-rt-${clang_major}-dev"
# The package check: dpkg-shlibdeps, lintian, man, hardening-check, help2man.
ensure_packages dpkg-shlibdeps:dpkg-dev lintian:lintian man:man-db readelf:binutils \
  hardening-check:devscripts help2man:help2man

jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0

# Runs a ctest command with its output shown; adds the tests it passed to $passed
# (the script stops at a failure).
count_tests() {
  "$@" | tee "$log"
  local count
  count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
  passed=$((passed + ${count:-0}))
}

# Configures, builds and tests a preset; further arguments go to the configure step.
test_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  count_tests ctest --preset "$preset" -j "$jobs"
}

for preset in dev asan clang; do
  echo "== $preset"
  # Here the tests on the emulated terminal (libvterm) must not be left out.
  test_preset "$preset" -DCALC_REQUIRE_VTERM=ON -DCALC_REQUIRE_MPFR=ON
done

# The cross build for 64-bit ARM: the unit and transcript tests under qemu-user,
# with GoogleTest built from its sources for the target.
echo "== aarch64"
ensure_packages aarch64-linux-gnu-g++:g++-aarch64-linux-gnu qemu-aarch64:qemu-user \
  /usr/src/googletest/CMakeLists.txt:googletest
test_preset aarch64

# The same for 32-bit x86 (doubles in SSE2) and for big-endian s390x, both Release
# builds, which run faster under qemu-user, with the short property runs. On s390x
# the UTF-8 tests make a big-endian locale from the locales package's sources.
echo "== i686"
ensure_packages i686-linux-gnu-g++:g++-i686-linux-gnu qemu-i386:qemu-user \
  /usr/src/googletest/CMakeLists.txt:googletest
test_preset i686
echo "== s390x"
ensure_packages s390x-linux-gnu-g++:g++-s390x-linux-gnu qemu-s390x:qemu-user \
  /usr/src/googletest/CMakeLists.txt:googletest localedef:libc-bin \
  /usr/share/i18n/charmaps/UTF-8.gz:locales
test_preset s390x

# --- GCC Release build with tests: the conventional build a packager tries ---
echo "== gcc-release"
cmake -S . -B build/gcc-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DCALC_WERROR=ON >/dev/null
cmake --build build/gcc-release -j "$jobs"
count_tests ctest --test-dir build/gcc-release -j "$jobs" --output-on-failure
# --- end of GCC Release build ---

# The installed programs and the Debian package (lintian included).
echo "== install"
tests/install/check_package.sh | tee "$log"
count=$(sed -n 's/^install: \([0-9]*\) passed, 0 failed$/\1/p' "$log")
passed=$((passed + ${count:-0}))

# Short fuzz runs of every target under AddressSanitizer and UBSan.
echo "== fuzz"
tests/fuzz/run.sh "${FUZZ_SECONDS:-30}"
fuzzed=$(find tests/fuzz -name 'fuzz_*.cpp' | wc -l)

# The Windows console programs, cross-built with MinGW-w64 and tested under wine
# (whose prefix the first test makes, once per build).
echo "== windows"
ensure_packages x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix wine:wine dpkg:wine64 \
  /usr/src/googletest/CMakeLists.txt:googletest
test_preset windows

# The package and the zip again, from a copy of the sources in another folder:
# the same bytes, or diffoscope shows what differs.
echo "== reproducible"
ensure_packages diffoscope:diffoscope-minimal
tests/install/reproducible_test.sh | tee "$log"
count=$(sed -n 's/^reproducible: \([0-9]*\) passed, 0 failed$/\1/p' "$log")
passed=$((passed + ${count:-0}))
echo "all: $((passed + fuzzed)) passed, 0 failed"
