# Shared by the terminal's end-to-end scripts (sourced, with $work and $demoboard set): the demo
# board on a free port, and a SCRIPTS.CFG for it.

board_pid=""

# Starts the board (with the arguments after the port, if any); $port is the port it took.
start_board() {
  # The file exists before the board starts: a background job opens its redirection itself, after
  # the shell has gone on to read it.
  : > "$work/board.out"
  "$demoboard" 0 "$@" > "$work/board.out" 2>&1 &
  board_pid=$!
  port=""
  for _ in $(seq 50); do
    port=$(sed -n 's/^demoboard listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/board.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  return 1
}

stop_board() {
  if [ -n "$board_pid" ]; then kill "$board_pid" 2>/dev/null || true; fi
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
