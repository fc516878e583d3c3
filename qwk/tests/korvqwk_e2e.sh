#!/bin/sh
# The real korvqwk in a real terminal (tmux): a packet made with zip, unpacked by unzip, one reply
# written with an "editor" that appends a line, the REP packet made by zip.
set -eu
bin="$1"
. "$(dirname "$0")/../../tools/e2e/e2e_lib.sh"
e2e_begin korvqwk

cd "$work"
printf 'Test BBS\r\nTown\r\n000\r\nSysop\r\n0,E2E\r\n06-15-1994\r\nE2E USER\r\n\r\n0\r\n1\r\n0\r\n0\r\nMain Board\r\n' > CONTROL.DAT
{
  printf '%-128s' 'Produced for the end-to-end test'
  printf ' %7s06-15-9412:34%-25s%-25s%-25s%-12s%-8s%-6s\341\000\000\000\000 ' 1 'E2E USER' 'SYSOP' 'Hello' '' '' 2
  printf '%-128s' "$(printf 'Hello from the board.\343')"
} > MESSAGES.DAT
# A board's machine configuration in the packet must not reach the working directory.
printf 'program.PKZIP.EXE = touch HACKED\n' > korvmach.cfg
zip -q E2E.QWK CONTROL.DAT MESSAGES.DAT korvmach.cfg
rm CONTROL.DAT MESSAGES.DAT korvmach.cfg
cat > editor.sh <<'SH'
#!/bin/sh
printf 'Appended by the editor.\r\n' >> "$1"
SH
chmod +x editor.sh

term_start \
  "cd '$work' && KORV_MACHINE_CONFIG=/nonexistent VISUAL='$work/editor.sh' '$bin' E2E; echo \$? > '$work/exit.txt'; sleep 30"

wait_for 'Hello from the board.' 10
wait_for '[A]bort, [R]eply, or any other key.' 10
on_screen 'To: E2E USER' || { echo 'header row' >&2; exit 1; }
keys r
for prompt in 'To: SYSOP' 'Subject: Hello' 'Private or Public' 'Area: Main Board' 'Tagline (blank'; do
  wait_for "$prompt" 10
  keys Enter
done
poll 10 test -s exit.txt || true
[ "$(cat exit.txt)" = 0 ] || { echo "exit code $(cat exit.txt)" >&2; exit 1; }
[ ! -e MESSAGES.DAT ] && [ ! -e CONTROL.DAT ] || { echo 'packet files left' >&2; exit 1; }
[ ! -e korvmach.cfg ] && [ ! -e HACKED ] || { echo 'the packet reached the working directory' >&2; exit 1; }
! ls -d korvqwk.* >/dev/null 2>&1 || { echo 'work directory left' >&2; exit 1; }
unzip -p E2E.REP E2E.MSG > rep.msg
cmp -s rep.msg E2E.MSG || { echo 'REP does not hold the reply file' >&2; exit 1; }
head -c 128 rep.msg | grep -q '^E2E  ' || { echo 'identification block' >&2; exit 1; }
grep -q 'Appended by the editor.' rep.msg || { echo 'editor line missing' >&2; exit 1; }
grep -q 'SYSOP' rep.msg || { echo 'addressee missing' >&2; exit 1; }
echo 'korvqwk end-to-end: ok'
