#!/bin/sh
# First run of the terminal in an empty directory, in a real terminal (tmux): the missing-file text,
# KORVCFG finding the built-in modem on COM1 and writing SCRIPTS.CFG, RINGBOOK /F creating the
# directory, and the terminal coming up on port 1 with the new file's values.
# Usage: first_run_e2e.sh BINARY_DIRECTORY
set -eu
bin=$1
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin first-run

cd "$work"
term_start "'$bin/korvalin'; echo EXIT=\$?; sleep 600"
wait_for "You are missing a vital file: SCRIPTS.CFG." 15
wait_for "Please press any key to contunue..." 15
[ ! -e SCRIPTS.CFG ] || fail "SCRIPTS.CFG exists before the configuration ran"
keys x

# The terminal is up on port 1 and sends the new file's modem initialisation to the modem.
wait_for "COM 1  2400 N81" 15
wait_for "ATZ&C1&D2" 15
[ -f SCRIPTS.CFG ] || fail "no SCRIPTS.CFG"
[ "$(wc -l < SCRIPTS.CFG)" -eq 355 ] || fail "SCRIPTS.CFG has $(wc -l < SCRIPTS.CFG) lines"
[ "$(sed -n 72p SCRIPTS.CFG | tr -d '\r')" = 1 ] || fail "line 72 is not port 1"
[ "$(sed -n 76p SCRIPTS.CFG | tr -d '\r')" = "ATZ&C1&D2" ] || fail "line 76"
[ -f DIALING.DIR ] || fail "RINGBOOK /F did not create DIALING.DIR"

keys M-x
wait_for "EXIT=0" 15
echo "PASS"
