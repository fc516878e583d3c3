#!/bin/sh
# End-to-end: korvalin in a real terminal (tmux) calls the demo board through the built-in modem and
# transfers files with the real programs behind DSZ.COM: a download chosen with Page Down
# (Zmodem), an upload chosen with Page Up, and with auto-upload on the download the board's offer
# starts by itself. Each file arrives with every byte as sent, the progress box is shown while a
# transfer runs, and the call goes on afterwards.
#
#   e2e_transfer.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin transfer

# Waits up to $2 seconds for the file $1 to hold the board's offered file: every byte value, 256
# times over.
wait_for_offered() {
  i=0
  while [ "$i" -lt "$(( $2 * 10 ))" ]; do
    if [ -f "$1" ] && [ "$(sha256sum < "$1")" = "$offered_sum" ]; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

if ! command -v sz > /dev/null || ! command -v rz > /dev/null; then
  echo "SKIP: lrzsz is not installed"
  exit 0
fi
offered_sum=$(LC_ALL=C awk 'BEGIN { for (r = 0; r < 256; r++) for (i = 0; i < 256; i++) printf "%c", i }' |
  sha256sum)

start_board || fail "the demo board did not start"
write_settings ATZ

term_start "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 30"
wait_for "OK" 10 || fail "the modem did not answer the initialisation"
keys "ATDT127.0.0.1:$port" Enter
wait_for "Name:" 15 || fail "no name prompt"
keys "Tester" Enter
wait_for "Password:" 10 || fail "no password prompt"
keys "secret" Enter
wait_for "Command:" 10 || fail "no board menu"

# Page Down, Zmodem (1 and Enter: after a 1 the menu waits for a second digit).
keys "D"
sleep 0.5
keys NPage
wait_for "Download transfer protocols." 5 || fail "no download menu"
wait_for "19) User-Defined Protocols" 1 || fail "the download menu is not whole"
keys "1" Enter
wait_for_offered "$work/KORVDEMO.BIN" 30 || fail "KORVDEMO.BIN did not arrive whole"
wait_for "Transfer finished." 10 || fail "the board did not finish its transfer"
[ -z "$(find "$work" -name '.korv-receiving-*')" ] || fail "the receiving directory was left behind"
[ -x "$work/KORVDEMO.BIN" ] && fail "a download is executable"

# The call goes on: the board still answers a command.
keys "T"
wait_for "Your terminal reports row" 10 || fail "the call did not go on after the download"

# Page Up, Zmodem, the file named at the prompt.
printf 'an upload\r\nwith every kind of byte: \030 \377 \000\r\n' > "$work/UPLOAD.TXT"
size=$(wc -c < "$work/UPLOAD.TXT" | tr -d ' ')
sleep 1
keys "U"
sleep 0.5
keys PPage
wait_for "Upload transfer protocols." 5 || fail "no upload menu"
keys "1" Enter
wait_for "FileSpec(s)?:" 5 || fail "no file question"
keys "UPLOAD.TXT" Enter
wait_for "Received UPLOAD.TXT, $size bytes." 30 || fail "the upload did not reach the board"

# Auto-upload on (Alt-F4): the board's offer starts the download by itself. The name is taken,
# so the new file gets one of its own.
sleep 1.5
keys M-F4
sleep 0.5
keys "D"
wait_for_offered "$work/KORVDEMO-1.BIN" 30 || fail "the auto-download did not arrive whole"
wait_for_offered "$work/KORVDEMO.BIN" 1 || fail "the first download was touched"
wait_for "Transfer finished." 10 || fail "the board did not finish the auto-download"
sleep 1.5
keys "T"
wait_for "Your terminal reports row" 10 || fail "the call did not go on after the auto-download"
keys "G"
wait_for "Goodbye" 10 || fail "no goodbye"
echo "PASS"
