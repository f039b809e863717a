#!/usr/bin/env bash
# Every session the documents show is the programs' output, byte for byte.
# Usage: docs_examples_test.sh VELMINA VELMORA DOCUMENT...
#
# Where the examples are:
#   - Markdown (*.md): a fenced block (from a line "```" to the next line "```")
#     whose first line begins with "$ ".
#   - Man page sources (*.1.in): a block from ".nf" to ".fi" whose first line
#     begins with "$ ". Its lines are read as groff writes them: "\e" is a
#     backslash, "\-" a minus, "\(aq" "'", "\(ga" "`", "\(ha" "^", "\(ti" "~",
#     and "\&" nothing; no other escape may appear there.
# An example's first line is the command, in the form
#     $ [printf 'INPUT' | ]PROGRAM[ ARGUMENT...][; echo $?]
# PROGRAM is velmina or velmora, run from the build; INPUT goes through bash's
# printf as its format and reaches the program through a pipe (standard input
# is /dev/null without it), and the arguments are split at blanks. The rest of
# the block is the output, shown without the CR of each CR LF: the program must
# write exactly those lines, each ending in "\r\n", and nothing on standard
# error. Its exit status must be 0, or, with "; echo $?", the block's last line.
# Every run is in the C.UTF-8 locale.
# Any other block whose first line begins with "$ ", and a session's line (one
# that begins with "$ printf", "$ velmina", "$ velmora" or is "READY") outside
# such a block, is a failure: each session shown stays checked.
set -u

if [[ $# -lt 3 ]]; then
  echo "usage: $0 VELMINA VELMORA DOCUMENT..." >&2
  exit 2
fi
declare -A programs=([velmina]=$1 [velmora]=$2)
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checked=0
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# A line of a session outside an example: check_stray PLACE TEXT
check_stray() {
  local bare=${2#"${2%%[! ]*}"}
  if [[ $bare == '$ printf'* || $bare == '$ velmina'* || $bare == '$ velmora'* || $bare == READY ]]; then
    fail "$1: a session outside a checked block: $bare"
  fi
}

# A groff escape in an example that the rule above does not read: check_escapes
# PLACE TEXT, the text without the escapes it reads.
check_escapes() {
  if [[ $2 == *\\* ]]; then fail "$1: an escape the examples' rule does not read: $2"; fi
}

# The examples of one document: each goes into a file of its own in $work/blocks,
# its first line the line number of its command, then the command and its
# output. What looks like a session outside a block is reported at once.
extract() {
  local document=$1 kind=md in_block=0 first=0 number=0 count=0 line text unknown=
  local where
  where=$(basename "$document")
  [[ $document == *.1.in ]] && kind='man'
  rm -rf "$work/blocks"
  mkdir "$work/blocks"
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    text=$line
    if [[ $kind == man ]]; then
      text=${text//\\&/}
      text=${text//\\-/-}
      text=${text//\\(aq/\'}
      text=${text//\\(ga/\`}
      text=${text//\\(ha/^}
      text=${text//\\(ti/\~}
      unknown=${text//\\e/}
      text=${text//\\e/\\}
    fi
    if ((in_block)); then
      if [[ ($kind == md && $line == '```') || ($kind == man && $line == .fi) ]]; then
        in_block=0
      elif ((first)); then
        first=0
        if [[ $text == '$ '* ]]; then
          in_block=2
          count=$((count + 1))
          printf '%s\n%s\n' "$number" "$text" >"$work/blocks/$(printf '%04d' "$count")"
          check_escapes "$where:$number" "$unknown"
        else
          check_stray "$where:$number" "$text"
        fi
      elif ((in_block == 2)); then
        printf '%s\n' "$text" >>"$work/blocks/$(printf '%04d' "$count")"
        check_escapes "$where:$number" "$unknown"
      else
        check_stray "$where:$number" "$text"
      fi
      continue
    fi
    if [[ ($kind == md && $line == '```'*) || ($kind == man && $line == .nf) ]]; then
      in_block=1
      first=1
      continue
    fi
    check_stray "$where:$number" "$text"
  done <"$document"
  ((in_block)) && fail "$where: a block that is never closed"
}

# Runs one example: check_example DOCUMENT LINE COMMAND OUTPUT-LINE...
check_example() {
  local document=$1 number=$2 command=$3
  shift 3
  local where
  where="$(basename "$document"):$number"
  local form="^\\$ (printf '([^']*)' \\| )?(velmina|velmora)(( [^ ;]+)*)(; echo \\\$\\?)?$"
  if ! [[ $command =~ $form ]]; then
    fail "$where: '$command' is not of the form \$ [printf 'INPUT' | ]PROGRAM[ ARGUMENT...][; echo \$?]"
    return
  fi
  local has_input=${BASH_REMATCH[1]} input=${BASH_REMATCH[2]} program=${BASH_REMATCH[3]}
  local arguments=${BASH_REMATCH[4]} show_status=${BASH_REMATCH[6]}
  local -a args=()
  read -r -a args <<<"$arguments"
  local -a lines=("$@")
  local want_status=0
  if [[ -n $show_status ]]; then
    if ((${#lines[@]} == 0)) || ! [[ ${lines[-1]} =~ ^[0-9]+$ ]]; then
      fail "$where: the block does not end with the exit status that 'echo \$?' prints"
      return
    fi
    want_status=${lines[-1]}
    unset 'lines[-1]'
  fi
  : >"$work/expected"
  local line
  for line in "${lines[@]}"; do printf '%s\r\n' "$line" >>"$work/expected"; done
  # The input comes through a pipe, as the document's command gives it.
  local status
  if [[ -n $has_input ]]; then
    # shellcheck disable=SC2059  # the document's text is the format, as a reader types it
    printf -- "$input" |
      LC_ALL=C.UTF-8 timeout 10 "${programs[$program]}" "${args[@]}" >"$work/actual" 2>"$work/stderr"
    status=${PIPESTATUS[1]}
  else
    LC_ALL=C.UTF-8 timeout 10 "${programs[$program]}" "${args[@]}" </dev/null >"$work/actual" \
      2>"$work/stderr"
    status=$?
  fi
  checked=$((checked + 1))
  if ! cmp -s "$work/expected" "$work/actual"; then
    fail "$where: $command"
    diff -u --label document --label program <(cat -A "$work/expected") <(cat -A "$work/actual") |
      sed 's/^/    /'
  fi
  if [[ $status != "$want_status" ]]; then
    fail "$where: exit status $status, the document says $want_status"
  fi
  if [[ -s $work/stderr ]]; then
    fail "$where: standard error:"
    sed 's/^/    /' "$work/stderr"
  fi
}

for document in "$@"; do
  if [[ ! -f $document ]]; then
    fail "no document $document"
    continue
  fi
  extract "$document"
  for block in "$work"/blocks/*; do
    [[ -f $block ]] || continue
    mapfile -t lines <"$block"
    check_example "$document" "${lines[@]}"
  done
done
echo "docs: $checked examples checked, $failures failed"
((failures == 0 && checked > 0))
