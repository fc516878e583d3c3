#!/bin/sh
# The stream as the user sees it on a real terminal: in one run and the same 80x25 tmux pane, a
# board-like ANSI stream from a local board (bench_tmux_board) shown to its end by the real
# korvalin in a new user's configuration, online through the built-in modem (a telnet call), and
# by `cat` reading the same stream from a socket. Each time counts from the board's accepting the
# call to the stream's last line (a marker no other text holds) showing in `tmux capture-pane`,
# which is read every 20 ms. Beside the wall clock it gives the CPU time (user and system, from
# /proc) of korvalin and of the tmux server over the same span, since on a loaded machine the wall
# clock also counts the waits for a core. This is a benchmark, not a test: run it by hand, e.g.
#
#   cmake --build build --target bench_tmux_board
#   bench/e2e/tmux_flood.sh build/bin/korvalin build/bench/bench_tmux_board [RUNS]
#
# RUNS (default 1) repeats both, korvalin and cat in turn, and ends with the fastest of each;
# KORV_BENCH_STREAM_BYTES sets the stream's size (default 64 MiB); KORV_E2E_SHOW=1 prints each
# final screen. It needs tmux and bash (cat
# reads the socket through bash's /dev/tcp).
set -eu

korvalin=$(realpath "$1")
board=$(realpath "$2")
runs=${3:-1}
bytes=${KORV_BENCH_STREAM_BYTES:-67108864}
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin tmuxflood
marker="END OF THE FLOOD $$ $(date +%s)"
"$board" settings "$work/SCRIPTS.CFG"

# The board for one call: $port, and $board_pid for the cleanup.
start_stream() {
  stop_board
  : > "$work/board.out"
  "$board" serve "$bytes" "$marker" "$1" > "$work/board.out" 2>&1 &
  board_pid=$!
  poll 120 stream_port || fail "the board did not start: $(cat "$work/board.out")"
}

stream_port() {
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/board.out")
  [ -n "$port" ]
}

accepted_at() { sed -n 's/^accepted \([0-9]*\)$/\1/p' "$work/board.out"; }

# User and system time of process $1 in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Waits for the marker and sets $elapsed to the seconds from the call's start to its showing.
wait_marker() {
  poll 30 accepted_at_known || fail "the board took no call"
  _waited=0
  until on_screen "$marker"; do
    sleep 0.02
    _waited=$((_waited + 1))
    [ "$_waited" -lt 30000 ] || fail "the stream's end did not show within 10 minutes"
  done
  _end=$(date +%s%N)
  if [ -n "${KORV_E2E_SHOW:-}" ]; then screen; fi
  elapsed=$(awk -v s="$(accepted_at)" -v e="$_end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }')
}

accepted_at_known() { [ -n "$(accepted_at)" ]; }

tmux_pid() { tmx display-message -p '#{pid}'; }

ticks=$(getconf CLK_TCK)
seconds_of() { awk -v t="$1" -v k="$ticks" 'BEGIN { printf "%.2f", t / k }'; }
rate_of() { awk -v s="$1" -v b="$bytes" 'BEGIN { printf "%.1f", (s > 0 ? b / s / 1e6 : 0) }'; }

# korvalin: the stream through the modem's telnet call, drawn into the pane.
run_korvalin() {
  start_stream telnet
  term_restart "TERM=xterm-256color KORV_MOUSE=off '$korvalin'; sleep 3600"
  wait_for "OK" 15 "the modem did not answer the initialisation"
  _pane=$(tmx display-message -p -t "$session" '#{pane_pid}')
  _korv=$(pgrep -P "$_pane" -x korvalin) || fail "korvalin is not running under the pane"
  _tmux=$(tmux_pid)
  _k0=$(cpu_ticks "$_korv")
  _t0=$(cpu_ticks "$_tmux")
  keys "ATDT127.0.0.1:$port" Enter
  wait_marker
  korv_time=$elapsed
  korv_cpu=$(seconds_of $(($(cpu_ticks "$_korv") - _k0)))
  korv_tmux_cpu=$(seconds_of $(($(cpu_ticks "$_tmux") - _t0)))
}

# cat: the same stream, without the telnet doubling, written into a pane of the same size.
run_cat() {
  start_stream raw
  term_restart "sleep 3600"
  _tmux=$(tmux_pid)
  _t0=$(cpu_ticks "$_tmux")
  tmx respawn-pane -k -t "$session" "bash -c 'cat < /dev/tcp/127.0.0.1/$port; sleep 3600'"
  wait_marker
  cat_time=$elapsed
  cat_tmux_cpu=$(seconds_of $(($(cpu_ticks "$_tmux") - _t0)))
}

best_korv="" best_cat=""
i=1
while [ "$i" -le "$runs" ]; do
  run_korvalin
  run_cat
  printf 'run %d: korvalin %s s (%s MB/s; CPU korvalin %s s, tmux %s s), cat %s s (%s MB/s; CPU tmux %s s): ' \
    "$i" "$korv_time" "$(rate_of "$korv_time")" "$korv_cpu" "$korv_tmux_cpu" "$cat_time" \
    "$(rate_of "$cat_time")" "$cat_tmux_cpu"
  awk -v k="$korv_time" -v c="$cat_time" 'BEGIN { printf "korvalin takes %.2f x the time of cat\n", k / c }'
  best_korv=$(awk -v a="$best_korv" -v b="$korv_time" 'BEGIN { print (a == "" || b < a) ? b : a }')
  best_cat=$(awk -v a="$best_cat" -v b="$cat_time" 'BEGIN { print (a == "" || b < a) ? b : a }')
  i=$((i + 1))
done
printf 'fastest of %d: korvalin %s s (%s MB/s), cat %s s (%s MB/s), %s bytes in an 80x25 pane: ' \
  "$runs" "$best_korv" "$(rate_of "$best_korv")" "$best_cat" "$(rate_of "$best_cat")" "$bytes"
awk -v k="$best_korv" -v c="$best_cat" 'BEGIN { printf "korvalin takes %.2f x the time of cat\n", k / c }'
