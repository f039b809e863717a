#!/usr/bin/env bash
# The Windows programs in wine's console, inside a tmux pane of 40 x 8 that shows
# it: velmora's screen after cursor keys, an insertion inside a wrapped line, Esc,
# recall, Ctrl-C and a line that reaches the bottom-right cell; velmina's line
# input, its Enter and Ctrl-C; the help screen's wave dash on code pages 65001, 932
# and 437. usage: tmux_console_test.sh <wine-run> <velmora.exe> <velmina.exe> <golden>
# (<golden>: the tests/golden folder). Exit 77 (skipped) when tmux is missing.
#
# Wine's console takes Home and End from a terminal as ESC[H and ESC[F only, so
# those are sent as such; tmux's own keys for them (ESC[1~, ESC[4~) give nothing.
set -u
wine_run=$1
velmora=$2
velmina=$3
golden=$4
socket="velmora-wine-test-$$"
. "$(dirname "$0")/../pty/tmux_lib.sh"
screen_tries=200  # wine's console is slower to draw
"$wine_run" || { echo "FAIL: the wine prefix cannot be made"; exit 1; }

home=$'\e[H'
end=$'\e[F'

# Starts a program in a new pane; its exit code goes to $work/rc.
start() {
  tmux_ kill-server >/dev/null 2>&1
  rm -f "$work/rc"
  tmux_ new-session -d -s t -x 40 -y 8 \
    "'$wine_run' '$1'; echo \$? >'$work/rc'; echo rc=\$(cat '$work/rc'); sleep 60"
  # Keys sent before wine's console has taken the terminal over (raw mode, no
  # echo) would be echoed by the terminal itself, and keys sent before the program
  # reads the console would reach the console's line mode: wait for both.
  local tty
  tty=$(tmux_ display -p -t t '#{pane_tty}')
  for _ in $(seq 400); do
    if screen | grep -qx 'D>' && stty -F "$tty" -a 2>/dev/null | grep -q -- '-echo '; then
      return
    fi
    sleep 0.05
  done
  fail "$(basename "$1") shows no prompt"
}

wait_exit() {
  for _ in $(seq 200); do [[ -s $work/rc ]] && break; sleep 0.05; done
  cat "$work/rc" 2>/dev/null
}

# velmora.
start "$velmora"
keys 1+2 Enter abcdef Left Left X "$home" Y "$end" Z
expect_screen "velmora: cursor keys" 11,3 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>YabcdXefZ




SCREEN

# Ctrl-C is a key the editor ignores; Esc on its own (wine takes Esc and a key
# right after it as Alt with that key).
keys C-c
sleep 0.3
keys Escape
expect_screen "velmora: Ctrl-C ignored, Esc clears the line" 2,3 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>




SCREEN

keys 123456789012345678901234567890123456789012345 Left Left Left Left Left Left Left Left Left Left X
expect_screen "velmora: insertion inside a wrapped line" 38,3 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>12345678901234567890123456789012345X67
89012345



SCREEN

keys BSpace "$end" Left Left Left Left Left Left Left Left
expect_screen "velmora: Backspace, then Left across the row start" 39,3 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>12345678901234567890123456789012345678
9012345



SCREEN

keys Escape
sleep 0.3
keys his Enter Up Up Down
expect_screen "velmora: recall" 5,6 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>his
1 his
2 1+2
D>his

SCREEN

keys Escape
sleep 0.3
keys 0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10
expect_screen "velmora: the bottom-right cell scrolls the screen" 0,7 <<'SCREEN'
D>1+2
                     3 (0x00000003)
D(00,07) 8
1 his
2 1+2
D>0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+
0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10

SCREEN

keys Enter quit Enter
if [[ $(wait_exit) == 0 ]]; then ok "velmora: quit ends with 0"; else fail "velmora: quit: exit code"; screen; fi

# velmina: the console's line input echoes and edits; after Enter the result
# follows on the next row, as on the PC.
start "$velmina"
keys 1+2 Enter 12 BSpace 3 Enter
expect_screen "velmina: line input and its editing keys" 2,5 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>13
                    13 (0x0000000D)
D>


SCREEN
keys 7*
sleep 0.3
keys C-c
expect_screen "velmina: Ctrl-C ends the row and the program" 0,7 <<'SCREEN'
READY
D>1+2
                     3 (0x00000003)
D>13
                    13 (0x0000000D)
D>7*
rc=1

SCREEN

# The help switch on a console whose output code page is 65001, 932, then 437: the
# wave dash as UTF-8, as the two stored bytes, then as "~" (output to files, byte
# for byte).
tmux_ kill-server >/dev/null 2>&1
rm -f "$work/rc"
dir=$(dirname "$velmina")
exe=$(basename "$velmina")
tmux_ new-session -d -s t -x 40 -y 8 -c "$dir" \
  "'$wine_run' cmd /c 'chcp 65001 >nul & $exe -? >help65001.txt & chcp 932 >nul & $exe -? >help932.txt & chcp 437 >nul & $exe -? >help437.txt'; echo \$? >'$work/rc'; sleep 60"
wait_exit >/dev/null
if cmp -s "$dir/help65001.txt" "$golden/plain/help_switch_dash_upper_h_utf8.out"; then
  ok "velmina: code page 65001 gives the wave dash in UTF-8"
else
  fail "velmina: code page 65001"; od -c "$dir/help65001.txt" | head -12
fi
if cmp -s "$dir/help932.txt" <(LC_ALL=C sed 's/0x0~0x/0x0\x81\x600x/' "$golden/plain/help_switch_dash_upper_h_utf8.windows.out"); then
  ok "velmina: code page 932 gives the stored bytes"
else
  fail "velmina: code page 932"; od -c "$dir/help932.txt" | head -12
fi
if cmp -s "$dir/help437.txt" "$golden/plain/help_switch_dash_upper_h_utf8.windows.out"; then
  ok "velmina: code page 437 gives \"~\""
else
  fail "velmina: code page 437"; od -c "$dir/help437.txt" | head -12
fi
rm -f "$dir/help65001.txt" "$dir/help932.txt" "$dir/help437.txt"

finish
