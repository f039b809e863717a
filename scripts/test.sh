#!/usr/bin/env bash
# Installs what the build and the tests lack (as root on Debian), then builds and
# runs every test: the debug build, the sanitizer build, a clang build, the
# formatter and the linter (scripts/lint.sh), cross
# builds for 64-bit ARM, 32-bit x86 and big-endian s390x run under qemu-user and a
# GCC Release build as a packager makes it, then the installed programs and the
# Debian package (hardening-check, help2man, lintian), then short fuzz runs
# (FUZZ_SECONDS each, default 30), the Windows programs cross-built with MinGW-w64
# and tested under wine, and last a second build of the package and the zip from
# a copy of the sources, which must give the same bytes. It stops at the first
# failure; its last line, "all: ...", tallies the tests passed, failed and skipped
# and what the fuzz runs found.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" clang++:clang /usr/include/gtest/gtest.h:libgtest-dev tmux:tmux \
  screen:screen pkg-config:pkg-config /usr/include/vterm.h:libvterm-dev \
  /usr/include/mpfr.h:libmpfr-dev "${proof_tools[@]}"
# libFuzzer comes with the runtime package of the installed clang.
clang_major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
ensure_packages "dpkg:libclang-rt-${clang_major}-dev"
# The package check: dpkg-shlibdeps, lintian, man, hardening-check, help2man.
ensure_packages dpkg-shlibdeps:dpkg-dev lintian:lintian man:man-db readelf:binutils \
  hardening-check:devscripts help2man:help2man

jobs=$(nproc 2>/dev/null || echo 2)
work=$(mktemp -d)
log=$work/log
passed=0
failed=0
skipped=0
fuzz=""  # the fuzz runs' report: targets x seconds and their findings

# The last line, after a failure too: the tally of the tests run so far.
report() {
  local status=$? line
  rm -rf "$work"
  line="$passed passed, $failed failed, $skipped skipped"
  [[ -n $fuzz ]] && line+="; $fuzz"
  if [[ $status -eq 0 ]]; then
    echo "all: $line"
  else
    echo "all: stopped by a failure (exit $status) with $line so far"
  fi
}
trap report EXIT

# Runs a ctest command with its output shown and adds its tests to the tally from
# its JUnit report, test by test: passed; failed (a failure, a time-out, a test that
# could not start); skipped (by its return code or its output, as GTEST_SKIP gives
# it, or disabled). Returns ctest's status.
count_tests() {
  local junit=$work/junit.xml status=0 counts p f k total
  rm -f "$junit"
  "$@" --output-junit "$junit" || status=$?
  if [[ ! -s $junit ]]; then
    echo "FAIL: ctest wrote no JUnit report"
    failed=$((failed + 1))
    return 1
  fi
  counts=$(awk '
    /<testsuite/ { suite = 1 }
    suite && /tests="/ { t = $0; sub(/.*tests="/, "", t); sub(/".*/, "", t); total = t; suite = 0 }
    /<testcase / {
      if (pending) f++  # a test that did not run and gave no reason
      pending = 0
      s = $0; sub(/.*status="/, "", s); sub(/".*/, "", s)
      if (s == "run") p++
      else if (s == "fail") f++
      else if (s == "disabled") k++
      else pending = 1  # not run: skipped or failed, as its reason says
      next
    }
    pending && /<skipped message="/ {
      if ($0 ~ /message="SKIP_(RETURN_CODE=|REGULAR_EXPRESSION_MATCHED)/) k++; else f++
      pending = 0
    }
    END { if (pending) f++; print p + 0, f + 0, k + 0, total + 0 }' "$junit")
  read -r p f k total <<<"$counts"
  if ((p + f + k != total)); then
    echo "FAIL: the JUnit report's $total tests are not $p passed, $f failed and $k skipped"
    failed=$((failed + 1))
    return 1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + k))
  echo "counted: $p passed, $f failed, $k skipped"
  return "$status"
}

# Runs a check script with its output shown and adds its tally, its line
# "<name>: P passed, F failed", to the total; a script that ends without one counts
# as a failed test. Returns the script's status.
count_script() {
  local name=$1 status=0 tally p f
  shift
  "$@" | tee "$log" || status=$?
  tally=$(sed -n "s/^$name: \([0-9]*\) passed, \([0-9]*\) failed\$/\1 \2/p" "$log" | tail -n 1)
  if [[ -z $tally ]]; then
    echo "FAIL: $name gave no tally"
    failed=$((failed + 1))
    return 1
  fi
  read -r p f <<<"$tally"
  passed=$((passed + p))
  failed=$((failed + f))
  return "$status"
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
  # Here the tests on the emulated terminal (libvterm), those against MPFR and the
  # Gappa proofs must not be left out.
  test_preset "$preset" -DCALC_REQUIRE_VTERM=ON -DCALC_REQUIRE_MPFR=ON -DCALC_REQUIRE_GAPPA=ON
done

# The formatter and the linter, over the dev build's translation units.
echo "== lint"
bash scripts/lint.sh build/dev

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
count_script install tests/install/check_package.sh

# Short fuzz runs of every target under AddressSanitizer and UBSan: reported as
# targets x seconds and their findings, not as tests.
echo "== fuzz"
fuzz_status=0
tests/fuzz/run.sh "${FUZZ_SECONDS:-30}" | tee "$log" || fuzz_status=$?
fuzz=$(grep '^fuzz: ' "$log" | tail -n 1 || true)
[[ -n $fuzz ]] || fuzz="fuzz: no report"
[[ $fuzz_status -eq 0 ]] || exit "$fuzz_status"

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
count_script reproducible tests/install/reproducible_test.sh
