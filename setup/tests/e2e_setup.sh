#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux); Alt-S, the communications screen, the bit rate
# changed to 9600 and saved: the status line shows it and SCRIPTS.CFG holds it.
#
#   e2e_setup.sh KORVALIN
set -eu

korvalin=$1
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin setup

write_settings ATZ
term_start "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "COM 1  2400" 10 "no status line"

keys M-s
wait_for "Korvalin Setup" 10 "no setup menu"
keys c
wait_for "1) Current baud rate: 2400" 10 "no communications screen"
keys 1 Enter
keys 9600 Enter
wait_for "1) Current baud rate: 9600" 10 "the bit rate was not taken"
keys 0
wait_for "Korvalin Setup" 10 "not back in the setup menu"
keys x
wait_for "Save changes (Y/N)?" 10 "no save question"
keys y
wait_for "COM 1  9600" 10 "the status line does not show the new bit rate"

[ "$(sed -n 73p "$work/SCRIPTS.CFG")" = "$(printf '9600\r')" ] || fail "line 73 is $(sed -n 73p "$work/SCRIPTS.CFG" | od -c)"
[ "$(wc -l < "$work/SCRIPTS.CFG")" -eq 355 ] || fail "SCRIPTS.CFG is not 355 lines"

keys M-x
# Until the setup menu shows again or korvalin has ended.
setup_or_ended() {
  on_screen "Korvalin Setup" || [ -z "$(pgrep -f "^$korvalin\$" 2>/dev/null || true)" ]
}
poll 5 setup_or_ended || true
echo "ok"
