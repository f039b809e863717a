#!/usr/bin/env bash
# The formatter and the linter over the tree: every C++ file but the tables the
# generators write (their first lines name scripts/gen_...) in the style of
# .clang-format, and the checks of .clang-tidy with no finding over the translation
# units of a configured native build. Exit status 1 on any difference or finding.
# usage: scripts/lint.sh [BUILD_DIR]   (default build/dev, configured by
#        `cmake --preset dev`, which writes its compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
jobs=$(nproc 2>/dev/null || echo 2)

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | while read -r file; do
  head -n 2 "$file" | grep -q 'scripts/gen_' || echo "$file"
done)
clang-format --dry-run -Werror "${sources[@]}"
echo "format: ${#sources[@]} files in the style of .clang-format"

[[ -f $build/compile_commands.json ]] || { echo "lint: no $build/compile_commands.json" >&2; exit 1; }
# The project's own translation units of that build (not the generated tables, not
# GoogleTest's sources).
mapfile -t units < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, os, sys
root = sys.argv[2] + os.sep
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and "/build/" not in path[len(root) - 1:]:
        print(os.path.relpath(path, sys.argv[2]))
PY
)
mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u | while read -r unit; do
  head -n 2 "$unit" | grep -q 'scripts/gen_' || echo "$unit"
done)
printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null
echo "lint: ${#units[@]} files without a finding of .clang-tidy's checks"
