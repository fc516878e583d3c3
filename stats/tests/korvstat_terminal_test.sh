#!/usr/bin/env bash
# End-to-end: the real korvstat in a real terminal (tmux) and in pipelines.
# Usage: korvstat_terminal_test.sh <directory of the built programs>
set -u
bin="$1"
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin korvstat
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf ' 3- 5   9: 7  Korvalin Plus started.\r\n 3- 5   9: 7  Connected to #12. (555-1234)\r\n 3- 5  10: 9  Carrier dropped after  1: 2: 3\r\n 3- 5  10: 9  Korvalin Plus exited.\r\n' \
  >"$work/KORVALIN.LOG"

# Waits until the pane shows $1 (a fixed string); prints the pane. Each check counts on its own, so
# a wait that times out returns rather than ends the test.
wait_for() {
  local code=0
  poll 10 on_screen "$1" || code=1
  screen
  return "$code"
}

term_start \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work PS1='$ ' bash --norc --noprofile"
wait_for '$' >/dev/null || fail "no shell prompt"
keys "stty -g > before.stty" Enter

# Command line: the result stays on the screen after the program ends.
keys "$bin/korvstat 12 KORVALIN.LOG; echo EX''IT=\$?" Enter
pane="$(wait_for 'EXIT=')" || fail "command line: did not end"
grep -qF 'Total connect time: 1:2:3' <<<"$pane" || fail "command line: total not left on screen: $pane"
grep -qF 'EXIT=0' <<<"$pane" || fail "command line: exit code: $pane"

# Clears the pane and waits until the last step's screen is gone, so that a wait that follows
# cannot be met by what that step left on it.
fresh_screen() {
  keys "clear" Enter
  poll 10 off_screen 'EXIT=' || fail "$1: the screen did not clear"
}

# Questions, answered at the prompts.
fresh_screen questions
keys "$bin/korvstat; echo EX''IT=\$?" Enter
wait_for 'Dialing directory entry to use (1-300)?' >/dev/null || fail "questions: no entry prompt"
keys "#012" Enter
wait_for 'Log file to use?' >/dev/null || fail "questions: no log prompt"
keys "korvalin.log" Enter
pane="$(wait_for 'EXIT=')" || fail "questions: did not end"
grep -qF 'Total connect time: 1:2:3' <<<"$pane" || fail "questions: total: $pane"

# Ctrl-C at a question ends the program with the terminal as it was.
fresh_screen break
keys "$bin/korvstat; echo EX''IT=\$?" Enter
wait_for 'Dialing directory entry to use (1-300)?' >/dev/null || fail "break: no prompt"
keys C-c
pane="$(wait_for 'EXIT=')" || fail "break: Ctrl-C did not end the program"
grep -qF 'EXIT=0' <<<"$pane" && fail "break: reported success"
keys "clear; stty -g > after.stty; echo SA''VED" Enter
wait_for 'SAVED' >/dev/null || fail "break: shell did not answer"
cmp -s "$work/before.stty" "$work/after.stty" || fail "break: terminal settings not restored"

# Pipelines: the result line comes out on standard output.
out="$(cd "$work" && "$bin/korvstat" 12 KORVALIN.LOG </dev/null | cat)"
grep -qF 'Total connect time: 1:2:3' <<<"$out" || fail "pipe, command line: $out"
out="$(cd "$work" && printf '12\nKORVALIN.LOG\n' | "$bin/korvstat" | cat)"
grep -qF 'Total connect time: 1:2:3' <<<"$out" || fail "pipe, questions: $out"
out="$(cd "$work" && "$bin/korvstat" x KORVALIN.LOG </dev/null)"
code=$?
[ "$code" = 2 ] || fail "pipe, usage: exit code $code"
grep -qF 'Usage: KORVSTAT [logfile] [entry]' <<<"$out" || fail "pipe, usage: $out"

[ "$failures" = 0 ] && echo "all korvstat terminal checks passed"
exit "$failures"
