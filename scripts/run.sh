#!/usr/bin/env bash
# Builds the optimised programs into build/release/ (velmina and velmora) and
# starts one: velmina (default) or velmora. Arguments after the program name are
# passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" >&2
program=${1:-velmina}
shift || true
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec "./build/release/$program" "$@"
