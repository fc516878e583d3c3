#!/bin/sh
# End-to-end: the board's sysop makes its files menu into a FastScreen with korvfast /M, a user
# installs the packet with korvfast /A; korvalin in a real terminal (tmux) dials the demo board,
# and choosing the files menu shows the stored copy as soon as the screen ID arrives. The user's
# key then goes to the board.
#
#   e2e_fastscreen.sh KORVALIN DEMOBOARD KORVFAST
set -eu

korvalin=$1
demoboard=$2
korvfast=$3
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin fastscreen

# The sysop's side: the menu file, made into a packet; the menu now begins with the screen ID and
# twelve backspaces.
mkdir "$work/board"
"$demoboard" --menu "$work/board/FILES.ANS" || fail "the board did not write its files menu"
plain_size=$(wc -c < "$work/board/FILES.ANS")
(cd "$work/board" && "$korvfast" /M FILES.FP FILES.ANS > /dev/null) || fail "korvfast /M failed"
[ "$(wc -c < "$work/board/FILES.ANS")" -eq $((plain_size + 24)) ] || fail "the menu did not get the screen ID"

# The user's side: the packet installed beside the terminal's configuration. The stored copy gets a
# line of its own, so that what appears can only have come from the file.
(cd "$work" && "$korvfast" /A board/FILES.FP > /dev/null) || fail "korvfast /A failed"
[ -f "$work/FASTSCN.DAT" ] && [ -f "$work/FASTSCN.1" ] || fail "korvfast /A installed nothing"
printf '\033[12;20HThis is the stored copy.' >> "$work/FASTSCN.1"

start_board "$work/board/FILES.ANS"
# FastScreens on (line 354 of SCRIPTS.CFG).
write_settings ATZ
awk 'NR == 354 { $0 = "1\r" } { print }' "$work/SCRIPTS.CFG" > "$work/SCRIPTS.CFG.new"
mv "$work/SCRIPTS.CFG.new" "$work/SCRIPTS.CFG"

term_start "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "OK" 10 "the modem did not answer the initialisation"
keys "ATDT127.0.0.1:$port" Enter
wait_for "Name:" 15 "no name prompt"
keys "Tester" Enter
wait_for "Password:" 10 "no password prompt"
keys "secret" Enter
wait_for "F) Files menu" 10 "no files menu item"

keys "F"
wait_for "This is the stored copy." 10 "the stored FastScreen did not appear"
wait_for "F I L E S   M E N U" 1 "the stored menu is not on the screen"
# The key that ends the display is the menu choice: the board gets it and answers.
keys "Q"
wait_for "Back to the main menu." 10 "the key after the FastScreen did not reach the board"
echo "PASS"
