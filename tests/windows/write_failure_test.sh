#!/usr/bin/env bash
# Output that cannot be written ends a Windows program at once, under wine:
# write_failure_test.sh <wine-run> <program.exe>...
#   - a full disk (/dev/full): exit status 1 and one line on standard error naming
#     the program (its file name) and the error, for the dialogue and for the help
#     switch (whose exit code would otherwise be 255);
#   - a pipe closed early: the same with "Broken pipe", although the input never
#     ends (Windows has no SIGPIPE: a failed write is the only way the program learns).
set -u
wine_run=$1
shift
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {  # what program expected-rc expected-message rc message-file
  local what=$1 program=$2 want_rc=$3 want_message=$4 rc=$5 file=$6
  local message
  message=$(cat "$file"; printf x)
  message=${message%x}
  if [[ $rc -ne $want_rc ]]; then
    echo "FAIL: $program, $what: exit status $rc, expected $want_rc" >&2
    failed=1
  fi
  if [[ $message != "$want_message" ]]; then
    echo "FAIL: $program, $what: standard error $(printf %q "$message"), expected $(printf %q "$want_message")" >&2
    failed=1
  fi
}

for program in "$@"; do
  name=$(basename "$program")
  full="$name: write error: No space left on device"$'\n'
  broken="$name: write error: Broken pipe"$'\n'

  printf '1+2\nquit\n' | timeout 60 "$wine_run" "$program" >/dev/full 2>"$work/err"
  check "dialogue to /dev/full" "$name" 1 "$full" $? "$work/err"

  timeout 60 "$wine_run" "$program" -? </dev/null >/dev/full 2>"$work/err"
  check "help switch to /dev/full" "$name" 1 "$full" $? "$work/err"

  yes 1+2 2>/dev/null | timeout 60 "$wine_run" "$program" 2>"$work/err" | head -c 1 >/dev/null
  check "closed pipe" "$name" 1 "$broken" "${PIPESTATUS[1]}" "$work/err"
done
[[ $failed -eq 0 ]] && echo "ok: every failed write ended the program with a message and 1"
exit $failed
