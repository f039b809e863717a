#!/usr/bin/env bash
# The Windows zip as a user gets it: zip_test.sh <wine-run> <build dir>
#   - cpack -G ZIP makes it, with one folder holding velmina.exe, velmora.exe,
#     README.txt, README.md and LICENSE, and nothing else;
#   - README.txt, the user's document, is CRLF text that begins with the two
#     programs, and its session (the indented block from "READY" to the first
#     empty line) is what velmina.exe prints for the lines typed after its prompts;
#   - the programs need no DLL beyond the system's, and their PE headers ask for
#     ASLR over the whole 64-bit range and DEP;
#   - unpacked, both programs run a short session under wine, byte for byte.
set -u
wine_run=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

if ! cpack -G ZIP -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack -G ZIP"
  exit 1
fi
zip=$(find "$work/out" -maxdepth 1 -name '*.zip' | head -n 1)
[[ -n $zip ]] || { fail "no zip made"; exit 1; }
folder=$(basename "$zip" .zip)

listing=$(cd "$work" && cmake -E tar tf "$zip" | sort)
expected=$(printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/README.txt" "$folder/velmina.exe" \
  "$folder/velmora.exe")
if [[ $listing == "$expected" ]]; then
  echo "ok: the zip holds both programs, README.txt, README.md and LICENSE"
else
  fail "zip contents"; echo "--- expected"; echo "$expected"; echo "--- actual"; echo "$listing"
fi

(cd "$work" && cmake -E tar xf "$zip")
document=$work/$folder/README.txt
if [[ -f $document ]]; then
  if [[ $(head -n 1 "$document") == "velmina.exe and velmora.exe"* ]]; then
    echo "ok: README.txt begins with velmina.exe and velmora.exe"
  else
    fail "README.txt begins with '$(head -n 1 "$document" | tr -d '\r')'"
  fi
  # Every line, the last one included, ends in CR LF.
  bare=$(grep -c $'[^\r]$\|^$' "$document")
  if [[ $bare -eq 0 && $(tail -c 2 "$document" | od -An -c | tr -d ' ') == '\r\n' ]]; then
    echo "ok: README.txt has CRLF line ends"
  else
    fail "README.txt: $bare lines end without CR LF"
  fi
  session=$(sed -n '/^    READY\r$/,/^\r$/{/^\r$/d;s/^    //;p}' "$document")
  typed=$(sed -n 's/^[DR]>\(.*\)\r$/\1/p' <<<"$session")
fi
objdump=$(command -v x86_64-w64-mingw32-objdump)
for exe in velmina.exe velmora.exe; do
  program=$work/$folder/$exe
  [[ -f $program ]] || continue
  if [[ -n $objdump ]]; then
    dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    others=$(grep -vxE 'kernel32\.dll|msvcrt\.dll|advapi32\.dll|user32\.dll|ntdll\.dll' <<<"$dlls")
    if [[ -z $others ]]; then
      echo "ok: $exe needs only system DLLs ($(echo $dlls))"
    else
      fail "$exe needs $(echo $others)"
    fi
    # IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA 0x20, DYNAMIC_BASE 0x40, NX_COMPAT 0x100.
    flags=$("$objdump" -p "$program" | sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\)$/\1/p')
    if [[ -n $flags ]] && (((0x$flags & 0x160) == 0x160)); then
      echo "ok: $exe has ASLR, high-entropy addresses and DEP (DllCharacteristics 0x$flags)"
    else
      fail "$exe: DllCharacteristics '${flags}', not all of HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT"
    fi
  fi
  actual=$(printf '1+2\nquit\n' | "$wine_run" "$program" | od -An -c)
  want=$(printf 'READY\r\nD>1+2\r\n                     3 (0x00000003)\r\nD>quit\r\n' | od -An -c)
  if [[ $actual == "$want" ]]; then
    echo "ok: $exe from the zip runs a session"
  else
    fail "$exe from the zip"; echo "$actual"
  fi
done

if [[ -f $work/$folder/velmina.exe && -n ${session:-} ]]; then
  actual=$(printf '%s\n' "$typed" | "$wine_run" "$work/$folder/velmina.exe" | od -An -c)
  if [[ $actual == "$(printf '%s\n' "$session" | od -An -c)" ]]; then
    echo "ok: README.txt's session is velmina.exe's output"
  else
    fail "README.txt's session differs from velmina.exe's output:"
    diff <(printf '%s\n' "$session" | cat -A) <(printf '%s\n' "$typed" | "$wine_run" "$work/$folder/velmina.exe" | cat -A)
  fi
else
  fail "README.txt has no session (an indented block from READY to an empty line)"
fi

echo "$failures failed"
[[ $failures -eq 0 ]]
