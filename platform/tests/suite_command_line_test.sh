#!/usr/bin/env bash
# End-to-end: what all six programs share on the command line and at start. --help, -h and
# --version answer on standard output, exit 0 and leave the working directory as it was; standard
# descriptors left closed by the caller neither hang a program nor let a file take their place.
# Usage: suite_command_line_test.sh <directory of the built programs> <the suite's version>
set -u
bin="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in korvalin korvqwk ringbook korvcfg korvfast korvstat; do
  for option in --help -h --version; do
    dir="$work/$program$option"
    mkdir "$dir"
    out="$(cd "$dir" && timeout 10 "$bin/$program" "$option" </dev/null 2>"$work/stderr")"
    code=$?
    [ "$code" = 0 ] || fail "$program $option: exit code $code"
    [ -s "$work/stderr" ] && fail "$program $option: wrote to standard error: $(cat "$work/stderr")"
    [ -z "$(ls -A "$dir")" ] || fail "$program $option: left files: $(ls -A "$dir")"
    if [ "$option" = --version ]; then
      [ "$out" = "$program (Korvalin Plus for Linux) $version" ] || fail "$program $option: $out"
    else
      head -n 1 <<<"$out" | grep -q "^Usage: $program\\b" || fail "$program $option: $out"
      grep -qF -- '--version' <<<"$out" || fail "$program $option: no word of --version: $out"
    fi
  done
done
# Wherever it stands among the DOS words.
mkdir "$work/mixed"
out="$(cd "$work/mixed" && "$bin/korvfast" /A PACK.FSP --help </dev/null)"
grep -q '^Usage: korvfast' <<<"$out" || fail "korvfast /A PACK.FSP --help: $out"

# Closed standard descriptors.
dir="$work/closed"
mkdir "$dir"
printf ' 3- 5   9: 7  Connected to #12. (555-1234)\r\n 3- 5  10: 9  Carrier dropped after  1: 2: 3\r\n' >"$dir/KORVALIN.LOG"
cp "$dir/KORVALIN.LOG" "$work/log.orig"
run() {  # description, then the shell command run in $dir; sets out and code
  local what="$1"
  shift
  out="$(cd "$dir" && timeout 10 bash -c "$1" 2>&1)"
  code=$?
  [ "$code" = 124 ] && fail "$what: did not end"
  cmp -s "$dir/KORVALIN.LOG" "$work/log.orig" || fail "$what: the log file was changed"
}
run "questions, stdin closed" "'$bin/korvstat' <&-"
run "stdin closed" "'$bin/korvstat' 12 KORVALIN.LOG <&-"
grep -qF 'Total connect time: 1:2:3' <<<"$out" || fail "stdin closed: $out"
run "stdout closed" "'$bin/korvstat' 12 KORVALIN.LOG </dev/null >&-"
[ "$code" = 0 ] || fail "stdout closed: exit code $code"
run "stderr closed" "'$bin/korvstat' 12 KORVALIN.LOG </dev/null 2>&-"
grep -qF 'Total connect time: 1:2:3' <<<"$out" || fail "stderr closed: $out"
run "all closed" "'$bin/korvstat' 12 KORVALIN.LOG <&- >&- 2>&-"
[ "$code" = 0 ] || fail "all closed: exit code $code"
run "ringbook, stdin closed" "'$bin/ringbook' <&-"

[ "$failures" = 0 ] && echo "all command-line checks passed"
exit "$failures"
