# Helpers for a test that runs a program in a tmux pane of its own server and
# reads the pane back. Set socket (the server's name) before sourcing; this gives
# $work (a temporary folder, gone on exit with the server, even after a SIGKILL),
# tmux_, screen, cursor, keys, ok, fail, expect_screen and finish. Exits 77
# (skipped) when tmux is missing.
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

work=$(mktemp -d)
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT
# A signal ends the script through its exit trap (ctest's time-out and a Ctrl-C too).
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# A SIGKILL runs no trap, and the server is no child of the script: a watcher outside
# the script's process tree (and off its output, which ctest waits on) ends the
# server and the folder once the script is gone.
(setsid sh -c "while kill -0 $$; do sleep 1; done; tmux -L '$socket' -f /dev/null kill-server; rm -rf '$work'" \
  </dev/null >/dev/null 2>&1 &)

failures=0
passes=0
ok() { echo "ok: $1"; passes=$((passes + 1)); }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The pane's rows, trailing blanks dropped.
pane=t  # the session whose pane is looked at
screen() { tmux_ capture-pane -p -t "$pane" | sed 's/ *$//'; }
cursor() { tmux_ display -p -t "$pane" '#{cursor_x},#{cursor_y}'; }
keys() { tmux_ send-keys -t "$pane" "$@"; }

# Waits up to screen_tries times 50 ms for the screen to read as expected (from
# standard input) with the cursor at $2; reports both sides otherwise.
screen_tries=100
expect_screen() {
  local name=$1 at=$2 expected actual
  expected=$(cat)
  for _ in $(seq "$screen_tries"); do
    actual=$(screen)
    [[ $actual == "$expected" && $(cursor) == "$at" ]] && { ok "$name"; return; }
    sleep 0.05
  done
  fail "$name"
  echo "--- expected (cursor $at)"; printf '%s\n' "$expected"
  echo "--- actual (cursor $(cursor))"; printf '%s\n' "$actual"
}

# The tally, and the exit status: 0 when nothing failed.
finish() {
  echo "$passes passed, $failures failed"
  [[ $failures -eq 0 ]]
}
