#!/usr/bin/env bash
# Builds the optimised programs into build/release/ (velmina and velmora) and
# starts one: velmina (default) or velmora. Arguments after the program name are
# passed on; any other first argument than a program's name or a help switch
# (--help, or -h, -?, /h, /? as the programs take them) is an error, never a
# program to start. What it builds is said on standard error before it starts,
# so that a first build of a minute does not look like a hang.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
Usage: bash scripts/run.sh [velmina|velmora [ARGUMENT...]]
Builds both calculators, optimised, into build/release/ (cmake --preset release)
and starts one of them: velmina, the default, or velmora. The arguments after
the program's name are passed on to it, as in
  bash scripts/run.sh velmora --version
The first build takes about 6 s on 8 cores (25 s on one); later runs rebuild
what changed. Run as root, it first installs the Debian packages the build lacks
(cmake, g++, make); otherwise it names them.
  -h, --help   show this text and exit (also -?, /h, /?)
USAGE
}

program=${1:-velmina}
case $program in
  # The programs' own help switches: "-" or "/", then "?", "h" or "H".
  --help | [-/][?hH]*)
    usage
    exit 0
    ;;
  velmina | velmora) ;;
  *)
    echo "run.sh: no program called '$program': velmina or velmora" >&2
    usage >&2
    exit 2
    ;;
esac
shift || true
source scripts/packages.sh
ensure_packages "${build_tools[@]}" >&2

# Runs a step with its output kept back, and shows that output only if it fails.
quietly() {
  local output
  if ! output=$("$@" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "run.sh: failed: $*" >&2
    exit 1
  fi
}

build=build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "run.sh: configuring $build/ (cmake --preset release)" >&2
  quietly cmake --preset release
  echo "run.sh: building velmina and velmora in $build/" \
    "(the first time: about 6 s on 8 cores, 25 s on one)..." >&2
elif [ ! -x "$build/$program" ] ||
     [ -n "$(find CMakeLists.txt CMakePresets.json cmake core platform numeric expr editor shell \
               -newer "$build/$program" -type f -print -quit)" ]; then
  echo "run.sh: rebuilding velmina and velmora in $build/..." >&2
fi
quietly cmake --build --preset release
exec "./$build/$program" "$@"
