#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux), started in a directory that holds nothing but its
# configuration, dials the demo board and logs in; End shows the lines after the board's welcome in
# the scrollback; F10, Right to Toggles and an entry flip a switch that the status line then shows;
# Home shows the help (found beside the binary) and a keyword's text; Alt-V shows a file.
#
#   e2e_menus.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
work=$(mktemp -d)
session="korv-e2e-menus-$$"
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

# The status line's indicators: what comes before the port settings on row 1.
indicators() {
  tmux capture-pane -p -t "$session" | head -n 1 | sed 's/COM.*//'
}

start_board || fail "the demo board did not start"
write_settings ATZ
printf 'This file is viewed.\r\nIts second line.\r\n' > "$work/VIEWME.TXT"

tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 || fail "no status line"
wait_for "OK" 10 || fail "the modem did not answer the initialisation"
tmux send-keys -t "$session" "ATDT127.0.0.1:$port" Enter
wait_for "K O R V   D E M O   B O A R D" 15 || fail "no welcome screen"
wait_for "Name:" 10 || fail "no name prompt"

tmux send-keys -t "$session" "Tester" Enter
wait_for "Password:" 10 || fail "no password prompt"
tmux send-keys -t "$session" "secret" Enter
wait_for "Welcome, Tester!" 10 || fail "the typed name did not reach the board"

# End: the viewer clears the screen, so the lines it shows come from the ring. The welcome box is
# drawn by cursor addressing and so never scrolls into the ring; the lines after it do.
tmux send-keys -t "$session" End
wait_for "Korvalin Plus Scrollback" 5 || fail "End did not open the scrollback viewer"
wait_for "Name: Tester" 2 || fail "the scrollback does not hold the lines after the welcome"
tmux send-keys -t "$session" Escape
wait_gone "Korvalin Plus Scrollback" 5 || fail "Escape did not leave the viewer"
wait_for "Welcome, Tester!" 2 || fail "the terminal screen did not come back after the viewer"

# F10, Right to Toggles (File is selected first), Down opens its box, N flips No Beep: the status
# line's Q indicator comes on.
indicators | grep -q Q && fail "No Beep is on before the menu: $(indicators)"
tmux send-keys -t "$session" F10
wait_for "Korvalin Plus Menu" 5 || fail "F10 did not open the menu"
tmux send-keys -t "$session" Right Right Right Right Down
wait_for "QuoteReverse" 5 || fail "Right to Toggles and Down did not open the Toggles box"
tmux send-keys -t "$session" n
wait_gone "QuoteReverse" 5 || fail "the entry did not close the box"
tmux send-keys -t "$session" Escape
wait_gone "Korvalin Plus Menu" 5 || fail "Escape did not close the menu"
i=0
until indicators | grep -q Q; do
  i=$((i + 1))
  [ "$i" -lt 30 ] || fail "the status line does not show No Beep on: $(indicators)"
  sleep 0.1
done

# Home: the help screen, found beside the binary; Home there: the keyword search.
tmux send-keys -t "$session" Home
wait_for "Hot Keys" 5 || fail "Home did not show the help screen"
wait_for "Thank you" 5 || fail "no thank-you line on the help screen"
tmux send-keys -t "$session" Home
sleep 0.5
tmux send-keys -t "$session" "scrollback" Enter
wait_for "End shows the last 400 rows" 5 || fail "the keyword search did not show the text"
wait_for "Hit A for another" 2 || fail "no question after the keyword"
tmux send-keys -t "$session" x
wait_gone "Hit A for another" 5 || fail "a key did not end the keyword search"
wait_for "Welcome, Tester!" 2 || fail "the terminal screen did not come back after the help"

# Alt-V: the name through the picker (one match is taken at once), the file, Enter back.
tmux send-keys -t "$session" M-v
wait_for "View what ASCII/ANSI file?" 5 || fail "Alt-V did not ask for a file"
tmux send-keys -t "$session" "viewme.txt" Enter
wait_for "This file is viewed." 5 || fail "Alt-V did not show the file"
wait_for "Please press enter to return to terminal mode." 2 || fail "no closing line after the file"
tmux send-keys -t "$session" Enter
wait_gone "This file is viewed." 5 || fail "Enter did not end the viewer"
wait_for "Welcome, Tester!" 2 || fail "the terminal screen did not come back after the file viewer"

tmux send-keys -t "$session" M-x
echo "PASS"
