#!/bin/bash
# The real ringbook binary in a real terminal: create a directory, edit entry 5 through the
# editor's screens, quit, and check the file it wrote.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
session="ringbook-e2e-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

wait_for() {  # text on the screen within 10 seconds
  for _ in $(seq 100); do
    if tmux capture-pane -p -t "$session" | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}

tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work' && '$bin' /F && '$bin'; echo \"exit=\$?\" > '$work/done'; sleep 60"
wait_for "Number to Edit (1-300) (0 to quit):"
tmux send-keys -t "$session" "5" Enter
wait_for "Choose One -->"
wait_for "Baud    <B>: Current"
tmux send-keys -t "$session" "A"
sleep 0.2
tmux send-keys -t "$session" "Test Board" Enter
wait_for "Name    <A>: Test Board"
tmux send-keys -t "$session" "E"
sleep 0.2
tmux send-keys -t "$session" "555-1234" Enter
wait_for "Number  <E>: 555-1234"
tmux send-keys -t "$session" "x"
wait_for "Number to Edit (1-300) (0 to quit):"
tmux send-keys -t "$session" "0" Enter

for _ in $(seq 100); do [ -f "$work/done" ] && break; sleep 0.1; done
grep -qx "exit=0" "$work/done"
file="$work/DIALING.DIR"
[ "$(wc -l < "$file")" -eq 1500 ] || { echo "not 1500 lines" >&2; exit 1; }
[ "$(sed -n 21p "$file")" = $'Test Board\r' ] || { echo "entry 5 name: $(sed -n 21p "$file" | od -c)" >&2; exit 1; }
[ "$(sed -n 22p "$file")" = $'555-1234\r' ] || { echo "entry 5 number wrong" >&2; exit 1; }
[ "$(tr -d '\r\n' < "$file")" = "Test Board555-1234" ]
echo "ringbook end-to-end: ok"
