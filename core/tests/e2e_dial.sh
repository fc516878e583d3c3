#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux) dials the demo board through the built-in modem,
# shows the board's coloured welcome, sends typed keys, hangs up with Alt-H, and logs the call;
# SIGTERM and SIGHUP (the latter during a call) end a run with the call's end and the exit logged;
# then F5 ends a run with exit code 5 and /? leaves its help on the screen.
#
#   e2e_dial.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin dial

start_board
write_settings ATZ
# The machine: COM1 is the built-in modem (the default); no mouse (KORV_MOUSE), so tmux keeps its
# own.

term_start "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 "no status line"
wait_for "OK" 10 "the modem did not answer the initialisation"

keys "ATDT127.0.0.1:$port" Enter
wait_for "K O R V   D E M O   B O A R D" 15 "no welcome screen"

# The title is bright yellow (ANSI 1;33) on the board's screen.
screen -e | grep -q "K O R V" || fail "title missing"
screen -e | grep "K O R V" | grep -qE '\[[0-9;]*(93|1;33|33;1|38;5;11)[0-9;]*mK O R V' ||
  fail "title not in bright yellow: $(screen -e | grep 'K O R V' | od -c | head -5)"

# Typed keys reach the board, which answers with what it understood.
[ -n "${KORV_E2E_SHOW:-}" ] && screen -e | sed -n 1,5p | cat -v
wait_for "Name:" 10 "no name prompt"
keys "Tester" Enter
wait_for "Password:" 10 "no password prompt"
keys "secret" Enter
wait_for "Welcome, Tester!" 10 "the typed name did not reach the board"

# The board asks where the cursor is; the terminal answers by itself.
keys "T"
wait_for "Your terminal reports row" 10 "no cursor-position report reached the board"

# Carrier is noticed by the status line and timed.
wait_for "0:00:0" 10 "no online time"

# Alt-H hangs up; the board's line goes, and the status refresh logs the lost carrier.
keys M-h
wait_for "DISCONNECTING" 5 "no hang-up message"
sleep 3
keys M-x
poll 5 logged "Korvalin Plus exited." || true

grep -q "Korvalin Plus started." "$work/KORV.LOG" || fail "start not logged"
grep -q "Carrier detected." "$work/KORV.LOG" || fail "carrier not logged"
grep -q "Carrier dropped after " "$work/KORV.LOG" || fail "carrier loss not logged"
grep -q "Korvalin Plus exited." "$work/KORV.LOG" || fail "exit not logged"
# A signal ends the program through its shutdown path; what was logged is on the disk.
term_restart "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "F10 = Menu" 10 "no status line after the restart"
pane_pid=$(tmx display-message -p -t "$session" '#{pane_pid}')
korv_pid=$(pgrep -P "$pane_pid" -x korvalin || true)
[ -n "$korv_pid" ] || fail "korvalin is not running under the pane"
kill -TERM "$korv_pid"
poll 5 gone "$korv_pid" || fail "korvalin did not end on SIGTERM"
[ "$(grep -c "Korvalin Plus started." "$work/KORV.LOG")" -eq 2 ] || fail "second start not logged"
[ "$(grep -c "Korvalin Plus exited." "$work/KORV.LOG")" -eq 2 ] || fail "the SIGTERM exit was not logged"

# SIGHUP while a call is up ends the call: its end is logged with the online time, then the exit.
term_restart "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "OK" 10 "the modem did not answer the initialisation for the SIGHUP run"
keys "ATDT127.0.0.1:$port" Enter
wait_for "Name:" 15 "no name prompt for the SIGHUP run"
wait_for "0:00:0" 10 "no online time for the SIGHUP run"
sleep 1
pane_pid=$(tmx display-message -p -t "$session" '#{pane_pid}')
korv_pid=$(pgrep -P "$pane_pid" -x korvalin || true)
[ -n "$korv_pid" ] || fail "korvalin is not running under the pane for the SIGHUP run"
kill -HUP "$korv_pid"
poll 5 gone "$korv_pid" || fail "korvalin did not end on SIGHUP"
tail -n 2 "$work/KORV.LOG" | tr -d '\r' | head -n 1 | grep -qE "  Carrier dropped after  0: 0:[ 0-9][0-9]$" ||
  fail "the call's end was not logged before the exit on SIGHUP"
tail -n 1 "$work/KORV.LOG" | grep -q "  Korvalin Plus exited." || fail "the SIGHUP exit was not logged"

# F5 ends the program with exit code 5, through exitProgram (the exit is logged).
term_restart "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; echo \"exit=\$?\"; sleep 30"
wait_for "F10 = Menu" 10 "no status line for the F5 run"
keys F5
wait_for "exit=5" 10 "F5 did not end the program with exit code 5"
[ "$(grep -c "Korvalin Plus exited." "$work/KORV.LOG")" -eq 4 ] || fail "the F5 exit was not logged"

# /? leaves its help on the user's screen and ends with code 0, logging nothing.
term_restart "TERM=xterm-256color KORV_MOUSE=off '$korvalin' -?; echo \"exit=\$?\"; sleep 30"
wait_for "exit=0" 10 "/? did not end with exit code 0"
wait_for "/L KORVALIN.LOG  Log to file KORVALIN.LOG" 1 "no help text after /?"
[ "$(grep -c "Korvalin Plus started." "$work/KORV.LOG")" -eq 4 ] || fail "/? logged a start"
[ -n "${KORV_E2E_SHOW:-}" ] && cat "$work/KORV.LOG"
echo "PASS"
