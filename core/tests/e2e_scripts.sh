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
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin scripts

start_board
write_settings ATZ
# Macro 1 is the 61st line (after the ten online scripts of six lines each).
awk 'NR == 61 { printf "Tester^Msecret^M\r\n"; next } { print }' "$work/SCRIPTS.CFG" > "$work/cfg.new"
mv "$work/cfg.new" "$work/SCRIPTS.CFG"
printf 'SEND C\r\nWAIT Chat line:\r\nSEND hello from a script^M\r\n' > "$work/CHAT.SCR"
printf 'SEND G\r\n' > "$work/BYE.SCR"
mkdir "$work/home"
: > "$work/korvmach.cfg"

term_start \
  "HOME='$work/home' KORV_MACHINE_CONFIG='$work/korvmach.cfg' SHELL=/bin/sh TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 "no status line"
wait_for "OK" 10 "the modem did not answer the initialisation"
keys "ATDT127.0.0.1:$port" Enter
wait_for "Name:" 15 "no name prompt"

# Alt-1: the macro sends the name and the password, each with its CR.
keys M-1
wait_for "Welcome, Tester!" 10 "the macro did not log in"
wait_for "Command:" 5 "no main menu after the login"

# Alt-F, a wildcard: the picker lists both scripts and asks; the chosen one gets ".SCR".
keys M-f
wait_for "Path/Filename of script to execute:" 5 "Alt-F did not ask for a script"
keys "*.scr" Enter
wait_for "Filename (Enter to exit):" 5 "the wildcard did not open the picker"
on_screen "CHAT.SCR" || fail "the picker does not list CHAT.SCR"
on_screen "BYE.SCR" || fail "the picker does not list BYE.SCR"
keys "chat" Enter
wait_gone "Filename (Enter to exit):" 5 "the picker did not close"
wait_for "Tester says: hello from a script" 10 "the script did not answer the chat prompt"

# Alt-R: the user's shell with korvtemp.bat's prompt; a command there, then exit.
before=$(screen | sed -n '2,25p')
keys M-r
wait_for "Type EXIT to return to Korvalin" 10 "Alt-R did not start the shell with its prompt"
keys "echo in-the-shell-\$((6 * 7))" Enter
wait_for "in-the-shell-42" 5 "the shell did not run a command"
keys "exit" Enter
wait_gone "in-the-shell-42" 10 "exit did not leave the shell"
wait_for "F10 = Menu" 5 "no status line after the shell"
after=$(screen | sed -n '2,25p')
[ "$before" = "$after" ] || fail "the terminal screen did not come back as it was"

# The call is still up: the board answers a key (C opens its chat line again).
keys "c"
sleep 0.5
keys "still here" Enter
wait_for "Tester says: still here" 10 "the chat line did not reach the board after the shell"

keys M-x
echo "PASS"
