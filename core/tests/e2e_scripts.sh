#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux) dials the demo board; macro 1 of SCRIPTS.CFG
# (Alt-1) logs in with the name and the password; Alt-F with a wildcard lists the scripts in the
# picker, and the one chosen waits for the board's chat prompt and answers it; Alt-R opens the
# user's shell through korvtemp.bat, and its `exit` comes back to the terminal's screen with the
# call still up. HOME and the machine configuration are the test's own.
#
#   e2e_scripts.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
work=$(mktemp -d)
session="korv-e2e-scripts-$$"
. "$(dirname "$0")/e2e_board.sh"

cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  stop_board
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 2>/dev/null || true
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

# Waits up to $2 seconds for the pane to stop showing the text $1.
wait_gone() {
  i=0
  while [ "$i" -lt "$(( $2 * 10 ))" ]; do
    if ! tmux capture-pane -p -t "$session" | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

start_board || fail "the demo board did not start"
write_settings ATZ
# Macro 1 is the 61st line (after the ten online scripts of six lines each).
awk 'NR == 61 { printf "Tester^Msecret^M\r\n"; next } { print }' "$work/SCRIPTS.CFG" > "$work/cfg.new"
mv "$work/cfg.new" "$work/SCRIPTS.CFG"
printf 'SEND C\r\nWAIT Chat line:\r\nSEND hello from a script^M\r\n' > "$work/CHAT.SCR"
printf 'SEND G\r\n' > "$work/BYE.SCR"
mkdir "$work/home"
: > "$work/korvmach.cfg"

tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" \
  "HOME='$work/home' KORV_MACHINE_CONFIG='$work/korvmach.cfg' SHELL=/bin/sh TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 || fail "no status line"
wait_for "OK" 10 || fail "the modem did not answer the initialisation"
tmux send-keys -t "$session" "ATDT127.0.0.1:$port" Enter
wait_for "Name:" 15 || fail "no name prompt"

# Alt-1: the macro sends the name and the password, each with its CR.
tmux send-keys -t "$session" M-1
wait_for "Welcome, Tester!" 10 || fail "the macro did not log in"
wait_for "Command:" 5 || fail "no main menu after the login"

# Alt-F, a wildcard: the picker lists both scripts and asks; the chosen one gets ".SCR".
tmux send-keys -t "$session" M-f
wait_for "Path/Filename of script to execute:" 5 || fail "Alt-F did not ask for a script"
tmux send-keys -t "$session" "*.scr" Enter
wait_for "Filename (Enter to exit):" 5 || fail "the wildcard did not open the picker"
tmux capture-pane -p -t "$session" | grep -qF "CHAT.SCR" || fail "the picker does not list CHAT.SCR"
tmux capture-pane -p -t "$session" | grep -qF "BYE.SCR" || fail "the picker does not list BYE.SCR"
tmux send-keys -t "$session" "chat" Enter
wait_gone "Filename (Enter to exit):" 5 || fail "the picker did not close"
wait_for "Tester says: hello from a script" 10 || fail "the script did not answer the chat prompt"

# Alt-R: the user's shell with korvtemp.bat's prompt; a command there, then exit.
before=$(tmux capture-pane -p -t "$session" | sed -n '2,25p')
tmux send-keys -t "$session" M-r
wait_for "Type EXIT to return to Korvalin" 10 || fail "Alt-R did not start the shell with its prompt"
tmux send-keys -t "$session" "echo in-the-shell-\$((6 * 7))" Enter
wait_for "in-the-shell-42" 5 || fail "the shell did not run a command"
tmux send-keys -t "$session" "exit" Enter
wait_gone "in-the-shell-42" 10 || fail "exit did not leave the shell"
wait_for "F10 = Menu" 5 || fail "no status line after the shell"
after=$(tmux capture-pane -p -t "$session" | sed -n '2,25p')
[ "$before" = "$after" ] || fail "the terminal screen did not come back as it was"

# The call is still up: the board answers a key (C opens its chat line again).
tmux send-keys -t "$session" "c"
sleep 0.5
tmux send-keys -t "$session" "still here" Enter
wait_for "Tester says: still here" 10 || fail "the chat line did not reach the board after the shell"

tmux send-keys -t "$session" M-x
echo "PASS"
