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
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin menus

# The status line's indicators: what comes before the port settings on row 1.
indicators() {
  screen | head -n 1 | sed 's/COM.*//'
}

no_beep_shown() { indicators | grep -q Q; }

start_board
write_settings ATZ
printf 'This file is viewed.\r\nIts second line.\r\n' > "$work/VIEWME.TXT"

term_start "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 "no status line"
wait_for "OK" 10 "the modem did not answer the initialisation"
keys "ATDT127.0.0.1:$port" Enter
wait_for "K O R V   D E M O   B O A R D" 15 "no welcome screen"
wait_for "Name:" 10 "no name prompt"

keys "Tester" Enter
wait_for "Password:" 10 "no password prompt"
keys "secret" Enter
wait_for "Welcome, Tester!" 10 "the typed name did not reach the board"

# End: the viewer clears the screen, so the lines it shows come from the ring. The welcome box is
# drawn by cursor addressing and so never scrolls into the ring; the lines after it do.
keys End
wait_for "Korvalin Plus Scrollback" 5 "End did not open the scrollback viewer"
wait_for "Name: Tester" 2 "the scrollback does not hold the lines after the welcome"
keys Escape
wait_gone "Korvalin Plus Scrollback" 5 "Escape did not leave the viewer"
wait_for "Welcome, Tester!" 2 "the terminal screen did not come back after the viewer"

# F10, Right to Toggles (File is selected first), Down opens its box, N flips No Beep: the status
# line's Q indicator comes on.
no_beep_shown && fail "No Beep is on before the menu: $(indicators)"
keys F10
wait_for "Korvalin Plus Menu" 5 "F10 did not open the menu"
keys Right Right Right Right Down
wait_for "QuoteReverse" 5 "Right to Toggles and Down did not open the Toggles box"
keys n
wait_gone "QuoteReverse" 5 "the entry did not close the box"
keys Escape
wait_gone "Korvalin Plus Menu" 5 "Escape did not close the menu"
poll 3 no_beep_shown || fail "the status line does not show No Beep on: $(indicators)"

# Home: the help screen, found beside the binary; Home there: the keyword search.
keys Home
wait_for "Hot Keys" 5 "Home did not show the help screen"
wait_for "Thank you" 5 "no thank-you line on the help screen"
keys Home
sleep 0.5
keys "scrollback" Enter
wait_for "End shows the last 400 rows" 5 "the keyword search did not show the text"
wait_for "Hit A for another" 2 "no question after the keyword"
keys x
wait_gone "Hit A for another" 5 "a key did not end the keyword search"
wait_for "Welcome, Tester!" 2 "the terminal screen did not come back after the help"

# Alt-V: the name through the picker (one match is taken at once), the file, Enter back.
keys M-v
wait_for "View what ASCII/ANSI file?" 5 "Alt-V did not ask for a file"
keys "viewme.txt" Enter
wait_for "This file is viewed." 5 "Alt-V did not show the file"
wait_for "Please press enter to return to terminal mode." 2 "no closing line after the file"
keys Enter
wait_gone "This file is viewed." 5 "Enter did not end the viewer"
wait_for "Welcome, Tester!" 2 "the terminal screen did not come back after the file viewer"

keys M-x
echo "PASS"
