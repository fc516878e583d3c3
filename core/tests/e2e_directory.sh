#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux) dials the demo board from the dialing directory
# (Alt-D, Enter on entry 1, whose number the built-in modem's phone book gives the board), shows
# the connection's announcement and logs it, hangs up with Alt-H, dials again and leaves with
# Alt-X while online; korvstat then totals both calls of entry 1 from the log.
#
#   e2e_directory.sh KORVALIN DEMOBOARD KORVSTAT
set -eu

korvalin=$1
demoboard=$2
korvstat=$3
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin directory

start_board
write_settings ATZ
mkdir "$work/home" "$work/machine"
# The machine: COM1 the built-in modem, whose phone book makes 555-1234 the demo board.
printf 'com1 = modem\nphonebook = phonebook.txt\n' > "$work/machine/korvmach.cfg"
printf '555-1234 = 127.0.0.1:%s telnet\n' "$port" > "$work/machine/phonebook.txt"
# The directory: entry 1 is the demo board, the other 299 are free (1500 lines with CR LF).
{
  printf 'Korv Demo Board\r\n555-1234\r\n\r\n0\r\n0\r\n'
  i=6
  while [ "$i" -le 1500 ]; do printf '\r\n'; i=$((i + 1)); done
} > "$work/DIALING.DIR"

term_start \
  "HOME='$work/home' KORV_MACHINE_CONFIG='$work/machine/korvmach.cfg' TERM=xterm-256color KORV_MOUSE=off '$korvalin'; echo \"exit=\$?\"; sleep 30"
wait_for "F10 = Menu" 10 "no status line"
wait_for "OK" 10 "the modem did not answer the initialisation"

# One call from the directory: Alt-D, Enter on entry 1, the announcement, a key, the board.
call_from_directory() {
  keys M-d
  wait_for "Korvalin Plus Dialing Directory" 5 "no dialing directory ($1)"
  wait_for "1  > Korv Demo Board" 5 "entry 1 is not the demo board ($1)"
  keys Enter
  wait_for "C O N N E C T E D ! Press any key." 15 "no announcement of the connection ($1)"
  poll 5 logged "Connected to #1. (555-1234)" "$2" || fail "the connection was not logged ($1)"
  keys Space
  # Back in the terminal, the board's text that waited in the receive ring shows.
  wait_for "Name:" 15 "the board's text did not show after the announcement ($1)"
  wait_for "0:00:0" 10 "no online time ($1)"
  # A few seconds online, so that the call has a connect time of its own.
  sleep 3
}

call_from_directory "first call" 1
keys M-h
wait_for "DISCONNECTING" 5 "no hang-up message"
poll 10 logged "Carrier dropped after " || fail "the first call's end was not logged"
keys M-c

call_from_directory "second call" 2
keys M-x
wait_for "exit=0" 10 "Alt-X did not end the program"
[ "$(grep -c "Carrier dropped after " "$work/KORV.LOG")" -eq 2 ] || fail "the second call's end was not logged"

# korvstat totals the two calls of entry 1: the sum of their logged online times.
expected=$(tr -d '\r' < "$work/KORV.LOG" | sed -n 's/.*Carrier dropped after *\([0-9]*\): *\([0-9]*\): *\([0-9]*\)$/\1 \2 \3/p' |
  awk '{ s += $1 * 3600 + $2 * 60 + $3 } END { printf "%d:%d:%d", s / 3600, (s % 3600) / 60, s % 60 }')
[ "$expected" != "0:0:0" ] || fail "the calls have no connect time"
(cd "$work" && "$korvstat" 1 KORV.LOG < /dev/null > stat.out 2>&1) || fail "korvstat failed: $(cat "$work/stat.out")"
grep -q "Total connect time: $expected\$" "$work/stat.out" ||
  fail "korvstat did not total both calls ($expected): $(cat "$work/stat.out")"
[ -n "${KORV_E2E_SHOW:-}" ] && cat "$work/KORV.LOG" "$work/stat.out"
echo "PASS"
