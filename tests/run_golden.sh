#!/usr/bin/env bash
# Runs one transcript test: run_golden.sh <binary> <dir>/<name>.in [emulator...]
#
# With more words after the input, they are the command that runs the binary (a
# cross build's emulator and its arguments: qemu-aarch64 -L <root>, wine).
# Feeds <name>.in on standard input and compares standard output with <name>.out
# byte for byte ("\r\n" included). Beside the input, optional files:
#   <name>.rc    expected exit code (a number; 0 when the file is absent)
#   <name>.args  arguments, one per line
#   <name>.windows.out  the expected output of a Windows program, when it differs
#   <name>.env   VAR=value lines set for the run. Without a locale variable there
#                (LC_ALL, LC_CTYPE or LANG) the run uses LC_ALL=C, so that the
#                help text's bytes never depend on the caller's locale.
# Fails on a difference in the output, a wrong exit code, death by a signal, or a
# run longer than 10 seconds (60 under an emulator, whose start-up may be slow).
set -u

if [[ $# -lt 2 ]]; then
  echo "usage: $0 <binary> <dir>/<name>.in [emulator...]" >&2
  exit 2
fi
binary=$1
input=$2
shift 2
emulator=("$@")
limit=10
[[ ${#emulator[@]} -gt 0 ]] && limit=60
base=${input%.in}
expected=$base.out
if [[ $binary == *.exe && -f $base.windows.out ]]; then
  expected=$base.windows.out
fi

if [[ ! -x $binary ]]; then
  echo "FAIL: program not found or not executable: $binary" >&2
  exit 1
fi
if [[ ! -f $input || ! -f $expected ]]; then
  echo "FAIL: missing $input or $expected" >&2
  exit 1
fi

expected_rc=0
if [[ -f $base.rc ]]; then
  expected_rc=$(tr -d ' \t\r\n' <"$base.rc")
  if ! [[ $expected_rc =~ ^[0-9]+$ ]]; then
    echo "FAIL: $base.rc does not hold a number" >&2
    exit 1
  fi
fi

args=()
if [[ -f $base.args ]]; then
  mapfile -t args <"$base.args"
fi

# The environment of the run: the caller's, less its locale, plus the .env lines.
env_settings=()
locale_given=0
if [[ -f $base.env ]]; then
  while IFS= read -r setting || [[ -n $setting ]]; do
    [[ -z $setting ]] && continue
    if ! [[ $setting =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then
      echo "FAIL: $base.env: not a VAR=value line: $setting" >&2
      exit 1
    fi
    case ${setting%%=*} in
      LC_ALL | LC_CTYPE | LANG) locale_given=1 ;;
    esac
    env_settings+=("$setting")
  done <"$base.env"
fi
if [[ $locale_given -eq 0 ]]; then
  env_settings=(LC_ALL=C "${env_settings[@]}")
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
actual=$work/stdout
errors=$work/stderr

env -u LC_ALL -u LC_CTYPE -u LANG -u LANGUAGE -u LC_MESSAGES -u LC_NUMERIC \
  "${env_settings[@]}" timeout "$limit" "${emulator[@]}" "$binary" "${args[@]}" <"$input" >"$actual" 2>"$errors"
rc=$?

failed=0
if [[ $rc -eq 124 ]]; then
  echo "FAIL: no exit within $limit seconds" >&2
  failed=1
elif [[ $rc -gt 128 && $rc -le 192 ]]; then
  # timeout passes a child's death by signal on as 128 + signal number; the
  # program itself only ever exits with 0, 1 or 255.
  echo "FAIL: program died by signal $((rc - 128))" >&2
  failed=1
elif [[ $rc -ne $expected_rc ]]; then
  echo "FAIL: exit code $rc, expected $expected_rc" >&2
  failed=1
fi

if ! cmp -s "$expected" "$actual"; then
  echo "FAIL: output differs from $expected" >&2
  cmp "$expected" "$actual" >&2
  # Line by line with every control byte made visible (^M for CR, $ at LF).
  echo "--- expected / +++ actual (cat -vET):" >&2
  diff -u <(cat -vET "$expected") <(cat -vET "$actual") | tail -n +3 >&2
  echo "--- expected (od -c):" >&2
  od -A d -c "$expected" >&2
  echo "--- actual (od -c):" >&2
  od -A d -c "$actual" >&2
  failed=1
fi

if [[ $failed -ne 0 && -s $errors ]]; then
  echo "--- standard error of the program:" >&2
  cat "$errors" >&2
fi
exit $failed
