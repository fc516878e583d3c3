#!/bin/sh
# End-to-end: ringbook /B imports a generated list of 2,000 boards whose first is the demo board
# on 127.0.0.1; korvalin, started in a real terminal (tmux), then dials entry 1 from its dialing
# directory (Alt-D, Enter) and the built-in modem finds the board through the phone book that the
# import wrote in the configuration directory.
#
#   board_list_e2e.sh BIN_DIR
set -eu
bin=$1
demoboard="$bin/demoboard"
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin board-list

start_board

mkdir "$work/home" "$work/calls"
cd "$work/calls"
{
  printf '; generated for the test\r\n[Local Demo Board]\r\nConnectionType=telnet\r\nAddress=127.0.0.1:%s\r\n\r\n' "$port"
  i=2
  while [ $i -le 2000 ]; do
    printf '[Board %s]\r\nConnectionType=ssh\r\nAddress=board%s.example.org\r\nPort=%s\r\n\r\n' $i $i $((2000 + i))
    i=$((i + 1))
  done
} > BOARDS.LST
export HOME="$work/home"
unset XDG_CONFIG_HOME
printf 'mouse = off\n' > korvmach.cfg

"$bin/ringbook" /F < /dev/null > /dev/null || fail "ringbook /F"
"$bin/ringbook" /B < /dev/null > import.out || fail "ringbook /B"
grep -q "Boards found: 2000" import.out || fail "import report: $(cat import.out)"
grep -q "Left out, the directory is full: 1700" import.out || fail "import report: $(cat import.out)"
book="$HOME/.config/korvalin/phonebook"
[ "$(grep -c . "$book")" -eq 300 ] || fail "phone book has $(grep -c . "$book") lines"
[ "$(sed -n 1p DIALING.DIR | tr -d '\r')" = "Local Demo Board" ] || fail "entry 1 name"
number=$(sed -n 2p DIALING.DIR | tr -d '\r')
[ "$number" = "700-0001" ] || fail "entry 1 number: $number"
"$bin/ringbook" /B < /dev/null > again.out || fail "second ringbook /B"
[ "$(grep -c . "$book")" -eq 300 ] || fail "the second import doubled lines"

term_in "$work/calls" -e "HOME=$HOME" "TERM=xterm-256color '$bin/korvalin'; echo EXIT=\$?; sleep 600"
wait_for "Please press any key to contunue..." 15
keys x
wait_for "ATZ&C1&D2" 15
wait_for "OK" 15
keys M-d
wait_for "Korvalin Plus Dialing Directory" 15
wait_for "1  > Local Demo Board" 15
keys Enter
wait_for "C O N N E C T E D ! Press any key." 15
keys Space
wait_for "K O R V   D E M O   B O A R D" 15
keys M-x
wait_for "EXIT=0" 15
echo "PASS"
