#!/bin/sh
# First run of the terminal in an empty directory, in a real terminal (tmux): the missing-file text,
# KORVCFG finding the built-in modem on COM1 and writing SCRIPTS.CFG, RINGBOOK /F creating the
# directory, and the terminal coming up on port 1 with the new file's values.
# Usage: first_run_e2e.sh BINARY_DIRECTORY
set -eu
bin=$1
dir=$(mktemp -d)
server="korv-e2e-$$"
t() { tmux -L "$server" "$@"; }
cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

screen() { t capture-pane -p -t e2e; }
wait_for() {
  i=0
  while [ $i -lt 150 ]; do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  echo "FAIL: not on the screen: $1"
  screen
  exit 1
}
fail() {
  echo "FAIL: $1"
  screen
  exit 1
}

cd "$dir"
t new-session -d -s e2e -x 80 -y 25 "'$bin/korvalin'; echo EXIT=\$?; sleep 600"
wait_for "You are missing a vital file: SCRIPTS.CFG."
wait_for "Please press any key to contunue..."
[ ! -e SCRIPTS.CFG ] || fail "SCRIPTS.CFG exists before the configuration ran"
t send-keys -t e2e x

# The terminal is up on port 1 and sends the new file's modem initialisation to the modem.
wait_for "COM 1  2400 N81"
wait_for "ATZ&C1&D2"
[ -f SCRIPTS.CFG ] || fail "no SCRIPTS.CFG"
[ "$(wc -l < SCRIPTS.CFG)" -eq 355 ] || fail "SCRIPTS.CFG has $(wc -l < SCRIPTS.CFG) lines"
[ "$(sed -n 72p SCRIPTS.CFG | tr -d '\r')" = 1 ] || fail "line 72 is not port 1"
[ "$(sed -n 76p SCRIPTS.CFG | tr -d '\r')" = "ATZ&C1&D2" ] || fail "line 76"
[ -f DIALING.DIR ] || fail "RINGBOOK /F did not create DIALING.DIR"

t send-keys -t e2e M-x
wait_for "EXIT=0"
echo "PASS"
