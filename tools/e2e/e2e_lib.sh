# shellcheck shell=sh
# The harness of the end-to-end scripts, which drive the real programs in a real terminal (tmux) and
# against the demo board. Sourced (plain sh), after which a script calls e2e_begin NAME first.
# It lives beside the demo board rather than in one program's tests because every program's
# end-to-end scripts use it.
#
#   e2e_begin NAME         $work (a new directory, removed at the end), the terminal's tmux server
#   term_start COMMAND     COMMAND in an 80x25 terminal started in $work (term_in DIR: in DIR)
#   term_restart COMMAND   the terminal ended and COMMAND in a new one
#   screen [-e]            the terminal's text (-e: with its colour sequences)
#   keys KEY...            keys typed into the terminal (tmux send-keys names)
#   wait_for TEXT SECS [WHAT], wait_gone TEXT SECS [WHAT]
#                          waits for the text to show or to go; on time-out fails with WHAT
#   poll SECS COMMAND...   runs COMMAND every tenth of a second until it succeeds; 1 on time-out
#   fail MESSAGE           the message, the screen and the files named in $fail_files; exit 1
#   start_board [ARGS]     the demo board ($demoboard) on a free port, which is then in $port
#   write_settings INIT    a SCRIPTS.CFG in $work
#
# A script may define e2e_cleanup_hook for what it started itself; it runs before the rest of the
# cleanup.

# Starts the test: its directory, and a tmux server of its own, so that tests run in parallel never
# share a server (the shared one goes away with the last session anyone ends, and one test's
# kill-server would end the others). The server's socket is in the test's directory, which makes it
# the test's alone and goes with the directory; a named socket in the shared tmux directory would
# stay behind after every run. NAME names the test in that socket's path and in the failure output.
e2e_begin() {
  work=$(mktemp -d)
  e2e_server="$work/tmux-$1.sock"
  e2e_name=$1
  session=e2e
  board_pid=""
  fail_files="KORV.LOG"
  trap e2e_cleanup EXIT
  # An interrupted test ends, and ending runs the cleanup; a trap that only cleaned up would let the
  # script go on.
  trap 'exit 1' INT TERM HUP
}

e2e_cleanup() {
  if command -v e2e_cleanup_hook > /dev/null 2>&1; then e2e_cleanup_hook || true; fi
  tmx kill-server 2> /dev/null || true
  stop_board
  rm -rf "$work"
}

# tmux on the test's own server; no configuration of the user's changes the terminal under test.
tmx() { tmux -f /dev/null -S "$e2e_server" "$@"; }

term_in() {
  _dir=$1
  shift
  # The server stays when its last session ends (the cleanup kills it): a restart that finds it
  # half gone would fail with "server exited unexpectedly".
  tmx new-session -d -s "$session" -x 80 -y 25 -c "$_dir" "$@" \; set-option -s exit-empty off
}

term_start() { term_in "$work" "$@"; }

term_restart() {
  tmx kill-session -t "$session" 2> /dev/null || true
  term_start "$@"
}

screen() { tmx capture-pane -p "$@" -t "$session"; }

keys() { tmx send-keys -t "$session" "$@"; }

# Whether the screen shows the text (a fixed string). The screen is read whole before it is
# searched: a search that stops at the first match would cut the capture's pipe.
on_screen() {
  _screen=$(screen 2> /dev/null) || return 1
  case "$_screen" in *"$1"*) return 0 ;; esac
  return 1
}

off_screen() { ! on_screen "$1"; }

poll() {
  _tenths=$(($1 * 10))
  shift
  _i=0
  while [ "$_i" -lt "$_tenths" ]; do
    if "$@"; then return 0; fi
    sleep 0.1
    _i=$((_i + 1))
  done
  "$@"
}

wait_for() {
  poll "$2" on_screen "$1" || fail "${3:-the screen}: \"$1\" did not show within $2 s"
}

wait_gone() {
  poll "$2" off_screen "$1" || fail "${3:-the screen}: \"$1\" did not go within $2 s"
}

# Whether at least $2 (default 1) lines of the session log $work/KORV.LOG hold the text $1.
logged() {
  [ "$(grep -cF -- "$1" "$work/KORV.LOG" 2> /dev/null || true)" -ge "${2:-1}" ]
}

# Whether the process $1 has ended.
gone() { ! kill -0 "$1" 2> /dev/null; }

fail() {
  echo "FAIL ($e2e_name): $*" >&2
  if tmx has-session -t "$session" 2> /dev/null; then
    echo "--- screen ---" >&2
    screen >&2 2> /dev/null || true
  fi
  for _f in $fail_files; do
    if [ -f "$work/$_f" ]; then
      echo "--- $_f ---" >&2
      cat "$work/$_f" >&2
    fi
  done
  exit 1
}

# Starts the demo board (with the arguments after the port, if any); $port is the port it took.
start_board() {
  # The file exists before the board starts: a background job opens its redirection itself, after
  # the shell has gone on to read it.
  : > "$work/board.out"
  "$demoboard" 0 "$@" > "$work/board.out" 2>&1 &
  board_pid=$!
  port=""
  poll 5 board_port || fail "the demo board did not start: $(cat "$work/board.out")"
}

board_port() {
  port=$(sed -n 's/^demoboard listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/board.out")
  [ -n "$port" ]
}

stop_board() {
  if [ -n "${board_pid:-}" ]; then kill "$board_pid" 2> /dev/null || true; fi
}

# A configuration with ANSI and colour codes on, the session log KORV.LOG and the modem
# initialisation string $1; lines ended by CR LF.
write_settings() {
  {
    i=1
    while [ "$i" -le 10 ]; do printf '!\r\n!\r\n!\r\n!\r\n!\r\n\r\n'; i=$((i + 1)); done
    i=1
    while [ "$i" -le 10 ]; do printf '\r\n'; i=$((i + 1)); done
    printf 'KORV.LOG\r\n1\r\n2400\r\n0\r\n1\r\n%s\r\n\r\n\r\n' "$1"
    for c in 1 7 11 7 5 14 7 15 10 11; do printf '%s\r\n' "$c"; done
    printf '35\r\n0\r\n'
    i=1
    while [ "$i" -le 255 ]; do printf '%s\r\n' "$i"; i=$((i + 1)); done
    printf '0\r\n0\r\n1\r\n1\r\n0\r\n1200\r\nATDT\r\n\r\n0\r\n0\r\n'
  } > "$work/SCRIPTS.CFG"
}
