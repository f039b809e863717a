#!/usr/bin/env bash
# Runs a Windows program under wine: wine-run.sh <program.exe> [arguments...];
# with no arguments it only makes the prefix ready.
#
# The wine prefix is WINE_RUN_PREFIX, else WINEPREFIX, else the folder wine-prefix
# beside this build's CMakeCache.txt (found upwards from the working directory),
# else ~/.wine. It is made once, under a lock, so that parallel tests neither wait
# for wine's first start each nor make it twice. Wine's own messages are off.
set -u
export WINEDEBUG=-all
# No .NET or HTML engine is wanted, nor the prompt to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
prefix=${WINE_RUN_PREFIX:-${WINEPREFIX:-}}
if [[ -z $prefix ]]; then
  dir=$PWD
  while [[ $dir != / && ! -f $dir/CMakeCache.txt ]]; do dir=$(dirname "$dir"); done
  if [[ -f $dir/CMakeCache.txt ]]; then prefix=$dir/wine-prefix; else prefix=$HOME/.wine; fi
fi
export WINEPREFIX=$prefix
if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/system.reg ]]; then
      wineboot -i >/dev/null 2>&1 </dev/null
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
[[ $# -eq 0 ]] && exit 0
exec wine "$@"
