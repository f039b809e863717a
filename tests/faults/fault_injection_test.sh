#!/usr/bin/env bash
# Fault injection: every read of standard input, every write to standard output and
# every allocation of a session (operator new; on POSIX malloc, calloc and realloc
# too) fails in turn, in each way it can, on both programs built over the faulty
# calls of fault_plan.h.
#   - a hard failure (EIO, ENOSPC, a broken pipe): exit status 1, the one message on
#     standard error, and on standard output a prefix of the clean run's;
#   - a failed allocation: that too, with "not enough memory", or, where the program
#     can do without what it asked for, the clean run's output, exit status 0;
#   - a transient one (EINTR, EAGAIN, a one-byte transfer): the clean run's output
#     byte for byte, exit status 0, nothing on standard error; after EAGAIN the
#     program waits for the descriptor before it tries again;
#   - the write of a hard failure's message to standard error, failed in turn: after
#     a transient fault the message still arrives whole, after a hard one it is lost;
#     the exit status is 1 either way.
# usage: fault_injection_test.sh [--run <runner>] <velmina> <velmora>
# (<runner>: wine's, for the Windows programs.)
set -u
run=()
limit=10
c_allocations=1  # the plan sees malloc and calloc: not on Windows
if [[ ${1-} == --run ]]; then
  run=("$2")
  limit=60
  c_allocations=0
  shift 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
runs=0

# A session of several lines, one with an escape sequence (Left for velmora), read
# 7 bytes at a time: several reads, and a write before each.
printf '1+2\nA=7*6\n12\x1b[D3\nHEX D\nA/3\n1/0\nquit\n' >"$work/session"

# Runs the program with CALC_FAULT=$2 and the arguments after it, on the session.
attempt() {
  local program=$1 fault=$2
  shift 2
  rm -f "$work/trace"
  runs=$((runs + 1))
  CALC_FAULT=$fault CALC_FAULT_CHUNK=7 CALC_FAULT_TRACE=$work/trace LC_ALL=C \
    timeout "$limit" "${run[@]}" "$program" "$@" <"$work/session" >"$work/out" 2>"$work/err"
}

report() {
  echo "FAIL: $1" >&2
  failed=1
}

# How many letters $1 the last run's trace holds.
calls() { if [[ -f $work/trace ]]; then tr -cd "$1" <"$work/trace" | wc -c; else echo 0; fi; }

# The last run failed hard: exit 1, standard error exactly $2, a prefix of the clean run's output.
expect_hard() {
  local what=$1 message=$2 rc=$3
  local size
  size=$(wc -c <"$work/out")
  [[ $rc -eq 1 ]] || report "$what: exit status $rc, expected 1"
  [[ $(cat "$work/err"; printf x) == "$message"x ]] ||
    report "$what: standard error $(printf %q "$(cat "$work/err")"), expected $(printf %q "$message")"
  if [[ $size -gt $(wc -c <"$work/clean") ]] || ! cmp -s -n "$size" "$work/out" "$work/clean"; then
    report "$what: the output is no prefix of the clean run's"
  fi
}

# The last run went as the clean one did.
expect_clean() {
  local what=$1 rc=$2
  [[ $rc -eq 0 ]] || report "$what: exit status $rc, expected 0"
  [[ ! -s $work/err ]] || report "$what: standard error $(printf %q "$(cat "$work/err")")"
  cmp -s "$work/out" "$work/clean" || report "$what: the output differs from the clean run's"
}

# Every planned fault of one kind of call, for every call of that kind in the clean
# run: $1 program, $2 call (read, write, alloc), $3 its trace letter, $4 the count,
# then "fault=message" for the hard ones, "fault" for the transient ones,
# "fault~message" for those that may be either hard or without effect; the
# program's arguments come after "--".
each_call() {
  local program=$1 call=$2 letter=$3 count=$4 name entry fault message n rc
  shift 4
  local faults=() args=()
  while [[ $# -gt 0 && $1 != -- ]]; do faults+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  args=("$@")
  name=$(basename "$program" .exe)
  for entry in "${faults[@]}"; do
    fault=${entry%%[=~]*}
    for ((n = 1; n <= count; n++)); do
      attempt "$program" "$call $n $fault" "${args[@]}"
      rc=$?
      local what="$name${args[*]:+ ${args[*]}}: $call $n of $count, $fault"
      if [[ $(calls "${letter^^}") -ne 1 ]]; then
        report "$what: the planned call was not made"
        continue
      fi
      if [[ $entry == *~* && $rc -eq 0 ]]; then
        expect_clean "$what" "$rc"
      elif [[ $entry == *[=~]* ]]; then
        message=${entry#*[=~]}
        expect_hard "$what" "$message" "$rc"
      else
        expect_clean "$what" "$rc"
        if [[ $fault == eagain ]] && ! grep -q "${letter^^}p" "$work/trace"; then
          report "$what: no wait for the descriptor after EAGAIN"
        fi
      fi
    done
  done
}

for program in "$@"; do
  name=$(basename "$program" .exe)
  # The clean runs: the output every failure is measured against, and the calls.
  attempt "$program" ""
  rc=$?
  cp "$work/out" "$work/clean"
  reads=$(calls r)
  writes=$(calls w)
  if [[ $rc -ne 0 || $reads -lt 4 || $writes -lt 4 ]]; then
    report "$name: the clean run gave exit status $rc with $reads reads and $writes writes"
    continue
  fi
  read_error="$(basename "$program"): read error: "
  write_error="$(basename "$program"): write error: "
  each_call "$program" read r "$reads" \
    "eio=${read_error}Input/output error"$'\n' "enospc=${read_error}No space left on device"$'\n' \
    eintr eagain short
  each_call "$program" write w "$writes" \
    "eio=${write_error}Input/output error"$'\n' "enospc=${write_error}No space left on device"$'\n' \
    "broken=${write_error}Broken pipe"$'\n' eintr eagain short
  for cause in "read 2 eio=${read_error}Input/output error"$'\n' \
               "write 2 enospc=${write_error}No space left on device"$'\n'; do
    for fault in eintr eagain short eio; do
      attempt "$program" "${cause%%=*}, error 1 $fault"
      rc=$?
      what="$name: ${cause%%=*}, its message's write $fault"
      if [[ $(calls E) -ne 1 ]]; then
        report "$what: the planned write to standard error was not made"
        continue
      fi
      message=${cause#*=}
      [[ $fault == eio ]] && message=
      expect_hard "$what" "$message" "$rc"
      if [[ $fault == eagain ]] && ! grep -q Ep "$work/trace"; then
        report "$what: no wait for standard error after EAGAIN"
      fi
    done
  done
  # Every allocation of a session and of the usage text, which builds strings. The
  # session allocates at least the variable store (with calloc).
  for args in "" "--help"; do
    attempt "$program" "" $args
    cp "$work/out" "$work/clean"
    allocations=$(calls a)
    if [[ $allocations -lt $c_allocations ]]; then
      report "$name${args:+ $args}: the clean run made no allocation the plan saw"
    fi
    each_call "$program" alloc a "$allocations" $'eio~\r\nnot enough memory\r\n' -- $args
  done
done
[[ $failed -eq 0 ]] && echo "ok: $runs runs, every failure reported as it should be"
exit $failed
