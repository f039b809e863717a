#!/usr/bin/env bash
# The fused form's object files define no symbol outside its own namespaces: an
# inline function or template built there with -mfma, were it also built plainly
# elsewhere, would meet the plain one as one symbol at link time, and a CPU
# without the fused multiply-add could run the fused one. Both builds of the
# kernels' helpers sit in namespaces named after their form (numeric/form.h).
# Usage: fused_symbols_test.sh NM OBJECT... (or one argument of OBJECTs joined by
# semicolons, as CMake passes a list)
set -euo pipefail
nm=$1
shift
objects=()
for argument in "$@"; do
  IFS=';' read -ra parts <<<"$argument"
  objects+=("${parts[@]}")
done
status=0
for object in "${objects[@]}"; do
  # Code that the linker sees across files (T, W): the data of both forms (the
  # tables' constants) is the same bytes, whichever copy the linker keeps.
  while read -r name; do
    case $name in
      *::fused::*) ;;
      # 32-bit x86 position-independent code loads its address through these
      # compiler thunks, the same few instructions in every object.
      __x86.get_pc_thunk.*) ;;
      *)
        echo "FAIL: $object defines $name outside the fused form's namespaces"
        status=1
        ;;
    esac
  done < <("$nm" -C --defined-only "$object" | awk '$2 ~ /^[TW]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }')
done
[[ $status -eq 0 ]] && echo "ok: ${#objects[@]} fused object files define only the fused form's symbols"
exit "$status"
