#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux); Alt-S, the communications screen, the bit rate
# changed to 9600 and saved: the status line shows it and SCRIPTS.CFG holds it.
#
#   e2e_setup.sh KORVALIN
set -eu

korvalin=$1
work=$(mktemp -d)
session="korv-e2e-setup-$$"
. "$(dirname "$0")/../../core/tests/e2e_board.sh"

cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 2>/dev/null || true
  exit 1
}

wait_for() {
  i=0
  while [ "$i" -lt "$(( $2 * 10 ))" ]; do
    if tmux capture-pane -p -t "$session" | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

write_settings ATZ
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "COM 1  2400" 10 || fail "no status line"

tmux send-keys -t "$session" M-s
wait_for "Korvalin Setup" 10 || fail "no setup menu"
tmux send-keys -t "$session" c
wait_for "1) Current baud rate: 2400" 10 || fail "no communications screen"
tmux send-keys -t "$session" 1 Enter
tmux send-keys -t "$session" 9600 Enter
wait_for "1) Current baud rate: 9600" 10 || fail "the bit rate was not taken"
tmux send-keys -t "$session" 0
wait_for "Korvalin Setup" 10 || fail "not back in the setup menu"
tmux send-keys -t "$session" x
wait_for "Save changes (Y/N)?" 10 || fail "no save question"
tmux send-keys -t "$session" y
wait_for "COM 1  9600" 10 || fail "the status line does not show the new bit rate"

[ "$(sed -n 73p "$work/SCRIPTS.CFG")" = "$(printf '9600\r')" ] || fail "line 73 is $(sed -n 73p "$work/SCRIPTS.CFG" | od -c)"
[ "$(wc -l < "$work/SCRIPTS.CFG")" -eq 355 ] || fail "SCRIPTS.CFG is not 355 lines"

tmux send-keys -t "$session" M-x
for _ in $(seq 50); do
  tmux capture-pane -p -t "$session" | grep -q "Korvalin Setup" && break
  [ -z "$(pgrep -f "^$korvalin\$" 2>/dev/null || true)" ] && break
  sleep 0.1
done
echo "ok"
