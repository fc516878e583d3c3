#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux) dials the demo board through the built-in modem,
# shows the board's coloured welcome, sends typed keys, hangs up with Alt-H, and logs the call;
# then F5 ends a run with exit code 5 and /? leaves its help on the screen.
#
#   e2e_dial.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
work=$(mktemp -d)
session="korv-e2e-$$"
board_pid=""

cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  if [ -n "$board_pid" ]; then kill "$board_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 2>/dev/null || true
  echo "--- log ---" >&2
  cat "$work/KORV.LOG" >&2 2>/dev/null || true
  exit 1
}

# Waits up to $2 seconds for the pane to show the text $1.
wait_for() {
  i=0
  while [ "$i" -lt "$(( $2 * 10 ))" ]; do
    if tmux capture-pane -p -t "$session" | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# The board on a free port: it tells which one it took.
"$demoboard" 0 > "$work/board.out" 2>&1 &
board_pid=$!
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^demoboard listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/board.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the demo board did not start"

# A configuration with ANSI and colour codes on and a session log; lines ended by CR LF.
{
  i=1
  while [ "$i" -le 10 ]; do printf '!\r\n!\r\n!\r\n!\r\n!\r\n\r\n'; i=$((i + 1)); done
  i=1
  while [ "$i" -le 10 ]; do printf '\r\n'; i=$((i + 1)); done
  printf 'KORV.LOG\r\n1\r\n2400\r\n0\r\n1\r\nATZ\r\n\r\n\r\n'
  for c in 1 7 11 7 5 14 7 15 10 11; do printf '%s\r\n' "$c"; done
  printf '35\r\n0\r\n'
  i=1
  while [ "$i" -le 255 ]; do printf '%s\r\n' "$i"; i=$((i + 1)); done
  printf '0\r\n0\r\n1\r\n1\r\n0\r\n1200\r\nATDT\r\n\r\n0\r\n0\r\n'
} > "$work/SCRIPTS.CFG"

tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 || fail "no status line"
wait_for "OK" 10 || fail "the modem did not answer the initialisation"

tmux send-keys -t "$session" "ATDT127.0.0.1:$port" Enter
wait_for "K O R V   D E M O   B O A R D" 15 || fail "no welcome screen"

# The title is bright yellow (ANSI 1;33) on the board's screen.
tmux capture-pane -p -e -t "$session" | grep -q "K O R V" || fail "title missing"
tmux capture-pane -p -e -t "$session" | grep "K O R V" | grep -qE '\[[0-9;]*(93|1;33|33;1|38;5;11)[0-9;]*mK O R V' ||
  fail "title not in bright yellow: $(tmux capture-pane -p -e -t "$session" | grep 'K O R V' | od -c | head -5)"

# Typed keys reach the board, which answers with what it understood.
[ -n "${KORV_E2E_SHOW:-}" ] && tmux capture-pane -p -e -t "$session" | sed -n 1,5p | cat -v
wait_for "Name:" 10 || fail "no name prompt"
tmux send-keys -t "$session" "Tester" Enter
wait_for "Password:" 10 || fail "no password prompt"
tmux send-keys -t "$session" "secret" Enter
wait_for "Welcome, Tester!" 10 || fail "the typed name did not reach the board"

# The board asks where the cursor is; the terminal answers by itself.
tmux send-keys -t "$session" "T"
wait_for "Your terminal reports row" 10 || fail "no cursor-position report reached the board"

# Carrier is noticed by the status line and timed.
wait_for "0:00:0" 10 || fail "no online time"

# Alt-H hangs up; the board's line goes, and the status refresh logs the lost carrier.
tmux send-keys -t "$session" M-h
wait_for "DISCONNECTING" 5 || fail "no hang-up message"
sleep 3
tmux send-keys -t "$session" M-x
for _ in $(seq 50); do
  grep -q "Korvalin Plus exited." "$work/KORV.LOG" 2>/dev/null && break
  sleep 0.1
done

grep -q "Korvalin Plus started." "$work/KORV.LOG" || fail "start not logged"
grep -q "Carrier detected." "$work/KORV.LOG" || fail "carrier not logged"
grep -q "Carrier dropped after " "$work/KORV.LOG" || fail "carrier loss not logged"
grep -q "Korvalin Plus exited." "$work/KORV.LOG" || fail "exit not logged"
# A signal ends the program through its shutdown path; what was logged is on the disk.
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 || fail "no status line after the restart"
pane_pid=$(tmux display-message -p -t "$session" '#{pane_pid}')
korv_pid=$(pgrep -P "$pane_pid" -x korvalin || true)
[ -n "$korv_pid" ] || fail "korvalin is not running under the pane"
kill -TERM "$korv_pid"
for _ in $(seq 50); do
  kill -0 "$korv_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$korv_pid" 2>/dev/null && fail "korvalin did not end on SIGTERM"
[ "$(grep -c "Korvalin Plus started." "$work/KORV.LOG")" -eq 2 ] || fail "second start not logged"

# F5 ends the program with exit code 5, through exitProgram (the exit is logged).
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color '$korvalin'; echo \"exit=\$?\"; sleep 30"
wait_for "F10 = Menu" 10 || fail "no status line for the F5 run"
tmux send-keys -t "$session" F5
wait_for "exit=5" 10 || fail "F5 did not end the program with exit code 5"
[ "$(grep -c "Korvalin Plus exited." "$work/KORV.LOG")" -eq 2 ] || fail "the F5 exit was not logged"

# /? leaves its help on the user's screen and ends with code 0, logging nothing.
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color '$korvalin' -?; echo \"exit=\$?\"; sleep 30"
wait_for "exit=0" 10 || fail "/? did not end with exit code 0"
wait_for "/L KORVALIN.LOG  Log to file KORVALIN.LOG" 1 || fail "no help text after /?"
[ "$(grep -c "Korvalin Plus started." "$work/KORV.LOG")" -eq 3 ] || fail "/? logged a start"
[ -n "${KORV_E2E_SHOW:-}" ] && cat "$work/KORV.LOG"
echo "PASS"
