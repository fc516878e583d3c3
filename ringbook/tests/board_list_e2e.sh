#!/bin/sh
# End-to-end: ringbook /B imports a generated list of 2,000 boards whose first is the demo board
# on 127.0.0.1; korvalin, started in a real terminal (tmux), then dials entry 1 from its dialing
# directory (Alt-D, Enter) and the built-in modem finds the board through the phone book that the
# import wrote in the configuration directory.
#
#   board_list_e2e.sh BIN_DIR
set -eu
bin=$1
work=$(mktemp -d)
server="korv-boards-$$"
board_pid=""
t() { tmux -L "$server" "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  if [ -n "$board_pid" ]; then kill "$board_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
screen() { t capture-pane -p -t e2e; }
fail() {
  echo "FAIL: $1" >&2
  screen >&2 2>/dev/null || true
  exit 1
}
wait_for() {
  i=0
  while [ $i -lt 150 ]; do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  fail "not on the screen: $1"
}

: > "$work/board.out"  # before the background job opens it, so the first read finds it
"$bin/demoboard" 0 > "$work/board.out" 2>&1 &
board_pid=$!
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^demoboard listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/board.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the demo board did not start"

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

t new-session -d -s e2e -x 80 -y 25 -e "HOME=$HOME" "TERM=xterm-256color '$bin/korvalin'; echo EXIT=\$?; sleep 600"
wait_for "Please press any key to contunue..."
t send-keys -t e2e x
wait_for "ATZ&C1&D2"
wait_for "OK"
t send-keys -t e2e M-d
wait_for "Korvalin Plus Dialing Directory"
wait_for "1  > Local Demo Board"
t send-keys -t e2e Enter
wait_for "C O N N E C T E D ! Press any key."
t send-keys -t e2e Space
wait_for "K O R V   D E M O   B O A R D"
t send-keys -t e2e M-x
wait_for "EXIT=0"
echo "PASS"
