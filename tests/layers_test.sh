#!/usr/bin/env bash
# No source file includes a layer above its own. The folders from the bottom up:
# core, platform, numeric, expr, then editor (on platform alone) and shell on top;
# a folder may include its own headers and those of the layers below it.
# Usage: layers_test.sh [SOURCE_DIR]   (default: the checkout this script is in)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
declare -A allowed=(
  [core]="core"
  [platform]="core platform"
  [numeric]="core platform numeric"
  [expr]="core platform numeric expr"
  [editor]="core platform editor"
  [shell]="core platform numeric expr editor shell"
)
failed=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line include; do
    layer=${include%%/*}
    if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
      echo "$file:$line: $folder includes $include, from the layer above it"
      failed=1
    fi
  done < <(grep -rnoE '^#include "[a-z_]+/[^"]+"' --include='*.h' --include='*.cpp' "$folder" |
           sed -E 's/#include "([^"]+)"/\1/')
done
exit "$failed"
