#!/usr/bin/env bash
# End-to-end: the real korvfast in a real terminal (tmux) and in pipelines.
# Usage: korvfast_terminal_test.sh <directory of the built programs>
set -u
bin="$1"
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin korvfast
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/sysop" "$work/user"
printf '\033[2JMain Menu\r\n[F]iles {{{{{ [G]oodbye\r\n' >"$work/sysop/MAIN.ANS"
printf 'File Area\r\n' >"$work/sysop/FILES.ANS"
cp "$work/sysop/MAIN.ANS" "$work/main.orig"
cp "$work/sysop/FILES.ANS" "$work/files.orig"

out="$(cd "$work/sysop" && "$bin/korvfast" /M BOARD.FP MAIN.ANS </dev/null | cat)"
grep -qF 'To add additional menus to this packet, repeat the command.' <<<"$out" || fail "/M: $out"
(cd "$work/sysop" && "$bin/korvfast" /m BOARD.FP FILES.ANS </dev/null >/dev/null) || fail "/M again: exit code"
[ -f "$work/sysop/KORVFAST.\$\$3" ] || fail "/M again: KORVFAST.\$\$3 not left"
cp "$work/sysop/BOARD.FP" "$work/user/"
out="$(cd "$work/user" && "$bin/korvfast" /A BOARD.FP </dev/null | cat)"
grep -qF '2 screens total.' <<<"$out" || fail "/A: $out"
cmp -s "$work/user/FASTSCN.1" "$work/main.orig" || fail "/A: FASTSCN.1 differs from the menu"
cmp -s "$work/user/FASTSCN.2" "$work/files.orig" || fail "/A: FASTSCN.2 differs from the menu"
[ "$(wc -l <"$work/user/FASTSCN.DAT")" = 4 ] || fail "/A: FASTSCN.DAT should have four lines"

# In a terminal the usage text stays readable after the program ends.
term_start \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=$work PS1='$ ' bash --norc --noprofile"
keys "$bin/korvfast /X; echo EX''IT=\$?" Enter
poll 10 on_screen 'EXIT='
pane="$(screen)"
grep -qF 'KORVFAST [/M | /A] <packetfile> [<ansifile>]' <<<"$pane" || fail "terminal usage: $pane"
grep -qF 'EXIT=0' <<<"$pane" || fail "terminal usage: exit code: $pane"

[ "$failures" = 0 ] && echo "all korvfast terminal checks passed"
exit "$failures"
