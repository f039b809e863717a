#!/usr/bin/env bash
# velmora in a real terminal emulator (a tmux pane of 40 x 8): what the screen
# shows after cursor keys, an insertion inside a wrapped line, Esc, recall, and a
# line that reaches the bottom-right cell; then the terminal's mode after quit.
# Then in panes of 40 x 10 resized while a line of three rows is edited (tmux
# reflows rows that no longer fit), and at an idle prompt; and in a shell with job
# control, stopped and ended by a signal while a line is edited.
# usage: tmux_screen_test.sh <velmora>. Exit 77 (skipped) when tmux is missing.
set -u
velmora=$1
socket="velmora-test-$$"
. "$(dirname "$0")/tmux_lib.sh"

tmux_ new-session -d -s t -x 40 -y 8 \
  "stty -g >'$work/before'; '$velmora'; echo rc=\$?; stty -g >'$work/after'; sleep 60"

# Keys sent before velmora has the terminal in raw mode would be echoed by the
# terminal itself: wait for the prompt first.
for _ in $(seq 100); do screen | grep -qx 'D>' && break; sleep 0.05; done

keys 1+2 Enter abcdef Left Left X Home Y End Z
expect_screen "cursor keys" 11,3 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>YabcdXefZ




EOF

keys Escape
expect_screen "Esc clears the line" 2,3 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>




EOF

keys 123456789012345678901234567890123456789012345 Left Left Left Left Left Left Left Left Left Left X
expect_screen "insertion inside a wrapped line" 38,3 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>12345678901234567890123456789012345X67
89012345



EOF

keys BSpace End Left Left Left Left Left Left Left Left
expect_screen "Backspace, then Left across the row start" 39,3 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>12345678901234567890123456789012345678
9012345



EOF

# Esc is a key of its own only when nothing follows it at once (else it is Alt with
# the key after it): a pause after it.
keys Escape
sleep 0.3
keys his Enter Up Up Down
expect_screen "recall" 5,6 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>his
1 his
2 1+2
D>his

EOF

keys Escape
sleep 0.3
keys 0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10
expect_screen "the bottom-right cell scrolls the screen" 0,7 <<'EOF'
D>1+2
                     3 (0x00000003)
D(00,07) 8
1 his
2 1+2
D>0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+
0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10

EOF

keys Enter quit Enter
for _ in $(seq 100); do [[ -s $work/after ]] && break; sleep 0.05; done
if screen | grep -qx 'rc=0' && cmp -s "$work/before" "$work/after"; then
  ok "quit ends with 0 and the terminal's mode as it was"
else
  fail "quit: exit code or terminal mode"; screen
fi

# A fresh pane of 40 x 10 with velmora at its prompt, in a session of its own (the
# one before goes once the new one stands, so the server stays).
panes=0
fresh_pane() {
  panes=$((panes + 1))
  tmux_ new-session -d -s "p$panes" -x 40 -y 10 "'$velmora'; sleep 60"
  tmux_ kill-session -t "$pane"
  pane=p$panes
  for _ in $(seq 100); do screen | grep -qx 'D>' && break; sleep 0.05; done
}

# After one result, 1+ 49 times and 10 fill three rows; Left twice; the window is
# resized to $1 x $2; Home and 5 (the line is then 51+1+...+10, 109). tmux re-wraps
# the rows of the line as one, and the line is drawn anew where they stand.
resize_while_editing() {
  local columns=$1 rows=$2 line
  line=$(printf '1+%.0s' $(seq 49))10
  fresh_pane
  keys 1+2 Enter "$line" Left Left
  for _ in $(seq 100); do [[ $(cursor) == 20,5 ]] && break; sleep 0.05; done
  tmux_ resize-window -t "$pane" -x "$columns" -y "$rows"
  keys Home 5
}

resize_while_editing 30 10
expect_screen "narrower while a line of three rows is edited" 3,2 <<'EOF'
                     3 (0x0000
0003)
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+10
EOF
keys Enter
expect_screen "narrower: Enter gives the line's value" 2,8 <<'EOF'
                     3 (0x0000
0003)
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+10
                   109 (0x0000
006D)
D>
EOF

resize_while_editing 60 10
expect_screen "wider while a line of three rows is edited" 3,3 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+10
EOF
keys Enter
expect_screen "wider: Enter gives the line's value" 2,6 <<'EOF'
READY
D>1+2
                     3 (0x00000003)
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+10
                   109 (0x0000006D)
D>
EOF

resize_while_editing 40 5
expect_screen "lower while a line of three rows is edited" 3,2 <<'EOF'
D>1+2
                     3 (0x00000003)
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+10
EOF
keys Enter
expect_screen "lower: Enter gives the line's value" 2,4 <<'EOF'
D>51+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
+1+1+1+1+1+1+1+1+1+1+10
                   109 (0x0000006D)
D>
EOF

# Stopped (SIGTSTP) and then ended (SIGTERM) with the cursor inside a wrapped line,
# in a pane of 40 x 12 under a shell with job control: the shell's message stands on
# a row of its own below the line; after fg the line is drawn again, the cursor at
# its place.
job_control() {
  local line full shell_pid pid rows first second at
  line=$(printf '1+%.0s' $(seq 22))1  # 45 characters: 23
  full="D>$line"
  first=${full:0:40}
  second=${full:40}
  panes=$((panes + 1))
  tmux_ new-session -d -s "p$panes" -x 40 -y 12 -c "$(dirname "$velmora")" \
    "env PS1='$ ' bash --norc --noprofile -i"
  tmux_ kill-session -t "$pane"
  pane=p$panes
  for _ in $(seq 100); do screen | grep -qx '\$' && break; sleep 0.05; done
  keys "./$(basename "$velmora")" Enter
  for _ in $(seq 100); do screen | grep -qx 'D>' && break; sleep 0.05; done
  shell_pid=$(tmux_ display -p -t "$pane" '#{pane_pid}')
  pid=$(pgrep -P "$shell_pid")
  keys "$line" Left Left Left Left Left Left Left Left Left Left
  for _ in $(seq 100); do [[ $(cursor) == 37,2 ]] && break; sleep 0.05; done
  kill -"$1" "$pid"
  # The line's two rows stay whole; the shell's message comes on a row below them.
  for _ in $(seq 100); do screen | grep -q "$2" && break; sleep 0.05; done
  rows=$(screen)
  at=$(printf '%s\n' "$rows" | grep -n "$2" | head -n 1 | cut -d: -f1)
  if [[ $(printf '%s\n' "$rows" | sed -n 3p) == "$first" && $(printf '%s\n' "$rows" | sed -n 4p) == "$second" &&
        -n $at && $at -gt 4 ]]; then
    ok "$3: the shell's message below the line"
  else
    fail "$3: the shell's message below the line"; printf '%s\n' "$rows"
  fi
}

job_control TSTP Stopped "stopped in the middle of a line"
keys fg Enter
keys 0 Enter
for _ in $(seq 100); do screen | grep -q '32 (0x00000020)' && break; sleep 0.05; done
if screen | grep -A1 -x "D>$(printf '1+%.0s' $(seq 17))10+1" | grep -qx '+1+1+1+1' &&
   screen | grep -q '^ *32 (0x00000020)$'; then
  ok "after fg the line is drawn again and typing goes on at the cursor"
else
  fail "after fg the line is drawn again and typing goes on at the cursor"; screen
fi
job_control TERM Terminated "ended by a signal in the middle of a line"

# At an idle prompt on the pane's last rows, the height halves: typing shows no
# position readout, as nothing scrolled.
fresh_pane
keys 1 Enter 2 Enter 3 Enter
for _ in $(seq 100); do [[ $(cursor) == 2,7 ]] && break; sleep 0.05; done
tmux_ resize-window -t "$pane" -x 40 -y 5
keys 1+2
expect_screen "height shrink at an idle prompt" 5,4 <<'EOF'
D>2
                     2 (0x00000002)
D>3
                     3 (0x00000003)
D>1+2
EOF

finish
