#!/bin/sh
# End-to-end: korvalin in a pipeline (standard input and output not a terminal) against the demo
# board. Keys come from a pipe that ends once they are typed; the call goes on being shown until
# the board hangs up, then the program leaves through its normal exit and the transcript on
# standard output holds the session. Without a call the end of input ends the program at once.
# While it follows a call with its input at an end, it waits rather than spins.
#
#   e2e_pipeline.sh KORVALIN DEMOBOARD
set -eu

korvalin=$1
demoboard=$2
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin pipeline
korv_pid=""
fail_files="transcript.txt KORV.LOG"

e2e_cleanup_hook() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$korv_pid" ]; then kill "$korv_pid" 2>/dev/null || true; fi
}

# Waits up to $1 seconds for korvalin to end; its exit code is then in $status.
wait_end() {
  poll "$1" gone "$korv_pid" || return 1
  status=0
  wait "$korv_pid" || status=$?
  korv_pid=""
}

# korvalin with its keys from the FIFO $work/keys, which this script then writes on descriptor 3.
start_korvalin() {
  rm -f "$work/keys"
  mkfifo "$work/keys"
  (cd "$work" && exec "$korvalin" < keys > transcript.txt 2> errors.txt) &
  korv_pid=$!
  exec 3> "$work/keys"
}

start_board
write_settings ATZ

# Without a call: the end of input ends the program at once, through its normal exit.
(cd "$work" && exec "$korvalin" < /dev/null > transcript.txt 2> errors.txt) &
korv_pid=$!
wait_end 5 || fail "korvalin did not end at the end of its input without a call"
[ "$status" -eq 0 ] || fail "exit code $status without a call"
grep -q "Korvalin Plus exited." "$work/KORV.LOG" || fail "the exit without a call was not logged"
grep -q "Carrier" "$work/KORV.LOG" && fail "a call was logged without one"

# A session from a file of keys: dial, log on, G for goodbye; the input ends there, the board's
# answer and its hang-up still come.
: > "$work/KORV.LOG"
start_korvalin
printf 'ATDT127.0.0.1:%s\r' "$port" >&3
poll 15 logged "Carrier detected." || fail "the call did not come up"
printf 'Tester\rsecret\rG' >&3
exec 3>&-
wait_end 20 || fail "korvalin did not end after the board hung up"
[ "$status" -eq 0 ] || fail "exit code $status after the board hung up"
grep -q "Welcome, Tester!" "$work/transcript.txt" || fail "the board's answer to the keys is not in the transcript"
grep -q "Goodbye, Tester. Call again!" "$work/transcript.txt" || fail "the goodbye is not in the transcript"
tail -n 2 "$work/KORV.LOG" | tr -d '\r' | head -n 1 | grep -q "  Carrier dropped after " ||
  fail "the hang-up was not logged before the exit"
tail -n 1 "$work/KORV.LOG" | grep -q "  Korvalin Plus exited." || fail "the exit was not logged"

# Input ends with the call up and the board waiting at its menu: korvalin goes on waiting for the
# board without using the processor, and SIGTERM still ends it through its normal exit.
: > "$work/KORV.LOG"
start_korvalin
printf 'ATDT127.0.0.1:%s\r' "$port" >&3
poll 15 logged "Carrier detected." || fail "the second call did not come up"
printf 'Tester\rsecret\r' >&3
exec 3>&-
sleep 1
ticks_before=$(awk '{ print $14 + $15 }' "/proc/$korv_pid/stat")
sleep 2
ticks_after=$(awk '{ print $14 + $15 }' "/proc/$korv_pid/stat")
kill -0 "$korv_pid" 2>/dev/null || fail "korvalin did not follow the call after its input ended"
# Clock ticks are hundredths of a second: a busy wait would use about 200 in these two seconds.
[ $((ticks_after - ticks_before)) -lt 50 ] || fail "korvalin spun while it waited: $((ticks_after - ticks_before)) ticks"
kill -TERM "$korv_pid"
wait_end 10 || fail "korvalin did not end on SIGTERM"
grep -q "Welcome, Tester!" "$work/transcript.txt" || fail "the second session is not in the transcript"
tail -n 2 "$work/KORV.LOG" | tr -d '\r' | head -n 1 | grep -q "  Carrier dropped after " ||
  fail "the call's end on SIGTERM was not logged before the exit"
tail -n 1 "$work/KORV.LOG" | grep -q "  Korvalin Plus exited." || fail "the exit on SIGTERM was not logged"
echo "PASS"
