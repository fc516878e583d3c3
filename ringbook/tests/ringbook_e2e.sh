#!/bin/bash
# The real ringbook binary in a real terminal: create a directory, edit entry 5 through the
# editor's screens, quit, and check the file it wrote.
set -euo pipefail
bin="$1"
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin ringbook

term_start \
  "cd '$work' && '$bin' /F && '$bin'; echo \"exit=\$?\" > '$work/done'; sleep 60"
wait_for "Number to Edit (1-300) (0 to quit):" 10
keys "5" Enter
wait_for "Choose One -->" 10
wait_for "Baud    <B>: Current" 10
keys "A"
sleep 0.2
keys "Test Board" Enter
wait_for "Name    <A>: Test Board" 10
keys "E"
sleep 0.2
keys "555-1234" Enter
wait_for "Number  <E>: 555-1234" 10
keys "x"
wait_for "Number to Edit (1-300) (0 to quit):" 10
keys "0" Enter

poll 10 test -f "$work/done" || true
grep -qx "exit=0" "$work/done"
file="$work/DIALING.DIR"
[ "$(wc -l < "$file")" -eq 1500 ] || { echo "not 1500 lines" >&2; exit 1; }
[ "$(sed -n 21p "$file")" = $'Test Board\r' ] || { echo "entry 5 name: $(sed -n 21p "$file" | od -c)" >&2; exit 1; }
[ "$(sed -n 22p "$file")" = $'555-1234\r' ] || { echo "entry 5 number wrong" >&2; exit 1; }
[ "$(tr -d '\r\n' < "$file")" = "Test Board555-1234" ]
echo "ringbook end-to-end: ok"
