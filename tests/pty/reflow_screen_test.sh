#!/usr/bin/env bash
# velmora on terminals that reflow their rows on a resize: a tmux pane, and GNU
# screen run inside one (screen is then the terminal, tmux only shows its window).
# After earlier output and a line of two rows, the window is resized a column at a
# time and in jumps, narrower, wider and lower; then a key is typed and the screen
# must show what a fresh drawing gives: the line once, wrapped at the new width,
# right below the earlier output (itself re-wrapped), the cursor on the cell of its
# index, and Enter the line's value below it. Then lines taller than a window of
# three rows, moved through, edited and recalled.
# usage: reflow_screen_test.sh <velmora>. Exit 77 (skipped) when tmux is missing.
set -u
velmora=$1
socket="velmora-reflow-$$"
. "$(dirname "$0")/tmux_lib.sh"
check=$(dirname "$0")/reflow_check.py

terminals=(tmux)
if command -v screen >/dev/null 2>&1; then
  terminals+=(screen)
  # Screen keeps its sockets here, away from other sessions, and ends with its
  # display (the pane) instead of detaching, so that the server's end ends it.
  mkdir -m 700 "$work/screens"
  printf 'autodetach off\n' >"$work/screenrc"
else
  echo "GNU screen not installed: its cases are left out"
fi

# What velmora writes for lines piped in: the earlier output (READY, a result and
# an error, without the last prompt) and the result row of a line.
printf '1+2\nzz\n' | "$velmora" | tr -d '\r' | sed '$d' >"$work/earlier"
result_of() { printf '%s\n' "$1" | "$velmora" | tr -d '\r' | sed -n 3p; }
long=$(seq -s+ 10 59)  # 149 characters

# A fresh pane of $2 x $3 with velmora at its prompt on terminal $1, in a session of
# its own (the one before goes once the new one stands, so the server stays).
panes=0
terminal=tmux
width=80
fresh_pane() {
  local command
  terminal=$1 width=$2
  panes=$((panes + 1))
  # velmora's terminal (the pane's, or the window's of GNU screen) goes to $work/tty.
  rm -f "$work/tty"
  if [[ $terminal == tmux ]]; then
    command="tty >'$work/tty'; TERM=xterm-256color '$velmora'; sleep 60"
  else
    command="SCREENDIR='$work/screens' screen -q -c '$work/screenrc' \
      sh -c 'tty >\"\$0\"; exec \"\$1\"' '$work/tty' '$velmora'; sleep 60"
  fi
  tmux_ new-session -d -s "p$panes" -x "$2" -y "$3" "$command"
  tmux_ kill-session -t "$pane" 2>/dev/null
  pane=p$panes
  for _ in $(seq 100); do screen | grep -qx 'D>' && return 0; sleep 0.05; done
  fail "$terminal: no prompt in a pane of $2 x $3"; screen
  finish
  exit 1
}

# The rows and the cursor (column,row among those rows): the window, and with
# whole=1 the pane's history above it, so that all output can be checked (of
# GNU screen's window only what it shows: tmux's history holds screen's drawing).
whole=0
capture() {
  if ((whole)); then tmux_ capture-pane -p -S - -t "$pane"; else tmux_ capture-pane -p -t "$pane"; fi
}
cursor_at() {
  local x y history
  read -r x y history < <(tmux_ display -p -t "$pane" '#{cursor_x} #{cursor_y} #{history_size}')
  ((whole)) && y=$((y + history))
  echo "$x,$y"
}

# Waits up to 2 s for velmora's terminal to have $1 columns and $2 rows (tmux passes
# a new size on to the pane's terminal at most every 250 ms, its own rows resized at
# once: a program that looks in between finds a size the rows do not have), then a
# moment for velmora to draw the line anew.
wait_size() {
  local tty
  tty=$(cat "$work/tty")
  for _ in $(seq 100); do [[ $(stty -F "$tty" size 2>/dev/null) == "$2 $1" ]] && break; sleep 0.02; done
  sleep 0.15
}

# Waits up to 5 s for reflow_check.py $1 to pass on the screen at $width with the
# cursor at $2 (further arguments to it); reports what it found otherwise.
report=""
poll_check() {
  local kind=$1 index=$2 out end=$((${EPOCHREALTIME/[.,]/} + 5000000))
  shift 2
  while :; do
    out=$(capture | python3 "$check" "$kind" "$width" "$(cursor_at)" "$index" $( ((whole)) && echo --whole) "$@") &&
      return 0
    ((${EPOCHREALTIME/[.,]/} < end)) || break
    sleep 0.05
  done
  report=$out
  return 1
}

# run_case TERMINAL NAME COLUMNSxROWS POSITION [OPTION...] STEP...: earlier output,
# then the long line (149 characters; 98 with the option short) with the cursor at
# POSITION in it (a character index); then each STEP: a size to resize to, or "+"
# to type the next digit and check the screen. After the last step, Enter and its
# result. Options:
#   weak   The first resize cannot tell a reflowing terminal from a cutting one
#          (both would put the cursor where it is, the line's first row on
#          different rows): the line may stand a second time (stale) between the
#          earlier output and its fresh drawing, which stands last.
#   storm  The sizes follow each other at once, not each waited for: the sizes the
#          program reads may then not be those of the rows it finds (see
#          wait_size), where it draws the line anew on a fresh row; checked as weak.
#   lower  GNU screen itself, on a lower window, keeps rows of the line both in
#          its history and in the window, and a taller one brings them back above
#          (with velmora stopped alike): there only the fresh drawing as the last
#          rows, with the cursor, is checked.
run_case() {
  local name="$1: $2" size=$3 position=$4 mode=() text=$long digit=0 step moves=() storm=0 height
  fresh_pane "$1" "${size%x*}" "${size#*x}"
  whole=0; [[ $1 == tmux ]] && whole=1
  shift 4
  while [[ $1 == weak || $1 == lower || $1 == short || $1 == storm ]]; do
    case $1 in
      weak) mode=(--weak) ;;
      storm) mode=(--weak) storm=1 ;;
      lower) [[ $terminal == screen ]] && mode=(--last) ;;
      short) text=${long:0:98} ;;
    esac
    shift
  done
  if ((position <= ${#text} / 2)); then
    moves=(Home); for _ in $(seq "$position"); do moves+=(Right); done
  else
    moves=(End); for _ in $(seq $((${#text} - position))); do moves+=(Left); done
  fi
  keys 1+2 Enter zz Enter "$text" "${moves[@]}"
  if ! poll_check line $((position + 2)) --before "$work/earlier" "D>$text"; then
    fail "$name: before the resize"; printf '%s\n' "$report"; return
  fi
  for step in "$@"; do
    if [[ $step == + ]]; then
      ((storm)) && wait_size "$width" "$height"
      sleep 0.1  # typed once the resizes are drawn, as a user would
      digit=$((digit + 1))
      text=${text:0:position}$digit${text:position}
      position=$((position + 1))
      keys "$digit"
      if ! poll_check line $((position + 2)) "${mode[@]}" --before "$work/earlier" "D>$text"; then
        fail "$name: at ${width} columns, $digit typed"; printf '%s\n' "$report"; return
      fi
      ok "$name: at ${width} columns, $digit typed"
    else
      tmux_ resize-window -t "$pane" -x "${step%x*}" -y "${step#*x}"
      width=${step%x*} height=${step#*x}
      if ((storm)); then sleep 0.05; else wait_size "$width" "$height"; fi
    fi
  done
  keys Enter
  if poll_check line 2 "${mode[@]}" --before "$work/earlier" "D>$text" "$(result_of "$text")" "D>"; then
    ok "$name: Enter gives the line's value"
  else
    fail "$name: Enter gives the line's value"; printf '%s\n' "$report"
  fi
}

# The sizes from $1 to $2 a column at a time, $3 rows.
columns() { local c; for c in $(seq "$1" $(($1 < $2 ? 1 : -1)) "$2"); do printf '%sx%s ' "$c" "$3"; done; }

for terminal_now in "${terminals[@]}"; do
  # At the end of the line (151 with the prompt; the cursor on its second row), a
  # column at a time: a step shows both the new column and how rows stand.
  run_case "$terminal_now" "end, 80 to 70 a column at a time and back" 80x25 149 \
    $(columns 79 70 25) + $(columns 71 80 25) +
  # 152 with the prompt: at 76 columns the line's end is a row's end, the cursor
  # at the start of the row below.
  run_case "$terminal_now" "end, 80 to 76 where the line ends at a row's end" 80x25 149 + 76x25 +
  run_case "$terminal_now" "three Lefts from the end, 80 to 70 and back a column at a time" 80x25 146 \
    $(columns 79 70 25) $(columns 71 80 25) +
  run_case "$terminal_now" "end, a storm of sizes 80 to 70 and back" 80x25 149 storm \
    $(columns 79 70 25) $(columns 71 80 25) +
  run_case "$terminal_now" "at the start, 80 to 40 and back" 80x25 0 40x25 + 80x25 +
  run_case "$terminal_now" "in the first row, 80 to 40" 80x25 74 40x25 +
  run_case "$terminal_now" "end, 80 to 60 to 100" 80x25 149 60x25 + 100x25 +
  run_case "$terminal_now" "three Lefts from the end, 80 to 30 to 80" 80x25 146 30x25 + 80x25 +
  run_case "$terminal_now" "in the first row, 25 rows to 10 and back" 80x25 74 lower 80x10 + 80x25 +
  # Halving the width keeps the cursor's column (20) whichever the terminal does;
  # here the cursor's row tells, as a row more comes below it on a reflowing one.
  run_case "$terminal_now" "in the second row, 80 to 40 as the first resize" 80x25 98 40x25 + 80x25 +
  # A line of 100 with the prompt, the cursor at its end: on its last row at 80
  # columns and at 40, in column 20, so that the cursor stays where it is. On the
  # first resize nothing tells a reflowing terminal from a cutting one; one column
  # less first does.
  run_case "$terminal_now" "a shorter line's end, 80 to 40 as the first resize" 80x25 98 short weak 40x25 + 80x25 +
  run_case "$terminal_now" "a shorter line's end, 80 to 79 to 40" 80x25 98 short 79x25 40x25 + 80x25 +
  # Four rows at 40 x 10 (the line's last on the window's ninth row).
  run_case "$terminal_now" "end, 40 to 45 a column at a time and back" 40x10 149 \
    $(columns 41 45 10) + $(columns 44 40 10) +
  run_case "$terminal_now" "end, 10 rows to 5 and back" 40x10 149 lower 40x5 + 40x10 +
  run_case "$terminal_now" "in the third row, 40 to 80 as the first resize" 40x10 98 80x10 + 40x10 +
  run_case "$terminal_now" "in the third row, 40 to 41 to 80" 40x10 98 41x10 80x10 + 40x10 +
done

# A line taller than the window (three rows) on terminal $1, $2 columns: $4 (of $3
# characters) typed, entered and recalled, then moved through and edited. After each
# key the window shows consecutive rows of the line drawn afresh (the prompt with
# its first row), the cursor on the cell of its index.
# Then Esc, a short line at the window's top, and the long one recalled again.
tall_case() {
  local name="$1: $3 characters at $2 x 3" text=$4 original=$4 index
  fresh_pane "$1" "$2" 3
  whole=0
  # tall_step NAME INDEX KEY...: the keys, then the window for the cursor at INDEX
  # (in the line with its prompt).
  tall_step() {
    local step=$1
    index=$2
    shift 2
    keys "$@"
    poll_check tall "$index" "D>$text" && { ok "$name: $step"; return 0; }
    fail "$name: $step"; printf '%s\n' "$report"; return 1
  }
  lefts() { local n; for n in $(seq "$1"); do printf 'Left '; done; }
  rights() { local n; for n in $(seq "$1"); do printf 'Right '; done; }
  tall_step "typed" $((${#text} + 2)) "$text" || return
  keys Enter
  printf 'D>%s\n' "$text" >"$work/tall"
  if ! poll_check line 2 --before "$work/tall" "$(result_of "$text")" "D>"; then
    fail "$name: Enter"; printf '%s\n' "$report"; return
  fi
  tall_step "Up recalls it" $((${#text} + 2)) Up || return
  tall_step "Home" 2 Home || return
  tall_step "Right along the first row into the second" $(($2 + 2)) $(rights "$2") || return
  tall_step "End" $((${#text} + 2)) End || return
  # Left across the start of the last row, to the end of the row above.
  local last=$(((${#text} + 2) % $2))
  tall_step "Left across the last row's start" $((${#text} + 1 - last)) $(lefts $((last + 1))) || return
  text=${text:0:index-2}${text:index-1}
  tall_step "Del" "$index" DC || return
  tall_step "Left up to the first row's end" $(($2 - 1)) $(lefts $((index - $2 + 1))) || return
  tall_step "Right across the first row's end" "$2" Right || return
  keys Escape
  sleep 0.3
  expect_screen "$name: Esc" 2,0 <<<'D>'
  keys 1+2
  expect_screen "$name: 1+2 at the top" 5,0 <<<'D>1+2'
  keys Enter Up
  expect_screen "$name: Enter, Up recalls 1+2" 5,2 <<EOF
D>1+2
$(result_of 1+2)
D>1+2
EOF
  text=$original
  tall_step "Up again recalls the long line" $((${#text} + 2)) Up || return
  keys Enter
  if poll_check line 2 --before "$work/tall" "$(result_of "$text")" "D>"; then
    ok "$name: Enter gives its value"
  else
    fail "$name: Enter gives its value"; printf '%s\n' "$report"
  fi
}

for terminal_now in "${terminals[@]}"; do
  tall_case "$terminal_now" 40 149 "$long"
  tall_case "$terminal_now" 80 249 "$(seq -s+ 10 92)0"
done

finish
