#!/usr/bin/env bash
# The real kvmr in a real terminal: tmux at 80x25 on a private socket, TERM and locale
# pinned, the date set with libfaketime. Start-up and its notices, the title and main
# screens, F10 and Esc 0, signals, suspension, resizing, and the ways kvmr refuses to start.
# Every run checks that the terminal's settings (stty -g) are the same afterwards.
#
# usage: spine_e2e.sh path/to/kvmr source-dir
set -uo pipefail  # not -e: a failed check is counted and the next one still runs

KVMR=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvmr-e2e.XXXXXX")
SOCKET="kvmr-e2e-$$"
FAILURES=0
unset TMUX

cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

FAKETIME_LIB=""
for f in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$f" ] && FAKETIME_LIB=$f && break
done
[ -n "$FAKETIME_LIB" ] || { echo "libfaketime not found (make deps installs faketime)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux not found (make deps installs it)" >&2; exit 1; }

# --- A small edition: N items of plain text, name order = stored order, and a keyword
# pointer file of end marks, one for every record a keyword list can start at.

le() {  # le BYTES VALUE: VALUE as BYTES bytes, little-endian
  local n=$1 v=$2 i esc=""
  for ((i = 0; i < n; i++)); do printf -v esc '%s\\x%02x' "$esc" $(((v >> (8 * i)) & 255)); done
  printf "$esc"
}

make_edition() {
  local dir=$1 count=$2 i pos=1 text
  mkdir -p "$dir"
  : >"$dir/KVMR.CDB"
  : >"$dir/KVMR.RP"
  : >"$dir/KVMR.NP"
  for ((i = 1; i <= count; i++)); do
    printf -v text 'ITEM %04d*%d MAIN STREET*SPRINGFIELD, MA 01101:' "$i" "$i"
    printf '%s' "$text" >>"$dir/KVMR.CDB"
    le 4 "$pos" >>"$dir/KVMR.RP"
    le 2 "$i" >>"$dir/KVMR.NP"
    pos=$((pos + ${#text}))
  done
  head -c 65534 /dev/zero | tr '\0' '\377' >"$dir/KVMR.KP"
}

EDITION="$WORK/edition"
make_edition "$EDITION" 1000

# --- tmux

cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g exit-empty off
EOF

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

# The command each pane runs: notes the terminal's settings, runs kvmr, notes its status
# and the settings again.
cat >"$WORK/run.sh" <<'EOF'
#!/usr/bin/env bash
out=$1
shift
stty -g >"$out.before"
"$@" 2>"$out.err"
echo $? >"$out.status.tmp"
stty -g >"$out.after"
mv "$out.status.tmp" "$out.status"
EOF

# start NAME DATE [TERM] -- ARGS: kvmr with ARGS in a new 80x25 pane, the clock at DATE.
start() {
  local name=$1 date=$2 term=${3:-xterm-256color}
  shift 3
  local command
  command=$(printf '%q ' bash "$WORK/run.sh" "$WORK/$name" env TERM="$term" \
    LANG="${LOCALE:-C.UTF-8}" LC_ALL="${LOCALE:-C.UTF-8}" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@$date" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0${EXTRA_ASAN_OPTIONS:-}" "$KVMR" "$@")
  tm new-session -d -s "$name" -x 80 -y 25 "$command"
}

screen_of() { tm capture-pane -p -t "$1"; }

# wait_for NAME TEXT: until the pane shows TEXT (5 s at most).
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.05
  done
  fail "$1: never showed '$2'"
  screen_of "$1" >&2
  return 1
}

wait_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen_of "$1" | grep -qF -- "$2" || return 0
    sleep 0.05
  done
  fail "$1: still shows '$2'"
  return 1
}

wait_end() {
  local i=0
  while [ ! -e "$WORK/$1.status" ] && ((i++ < 200)); do sleep 0.05; done
}

# finished NAME STATUS: waits for kvmr's end and checks its status and the terminal.
finished() {
  local name=$1 want=$2
  wait_end "$name"
  if [ ! -e "$WORK/$name.status" ]; then
    fail "$name: kvmr did not end"
    return 1
  fi
  local got
  got=$(cat "$WORK/$name.status")
  [ "$got" = "$want" ] || fail "$name: status $got, expected $want; stderr: $(cat "$WORK/$name.err")"
  cmp -s "$WORK/$name.before" "$WORK/$name.after" ||
    fail "$name: terminal settings changed: $(cat "$WORK/$name.before") -> $(cat "$WORK/$name.after")"
  tm kill-session -t "$name" 2>/dev/null || true
}

# wait_stopped NAME: until the kvmr in the pane's session is stopped (5 s at most).
wait_stopped() {
  local i pid state
  for ((i = 0; i < 100; i++)); do
    pid=$(pgrep -s "$(tm display -p -t "$1" '#{pane_pid}')" -x kvmr)
    state=$([ -n "$pid" ] && ps -o stat= -p "$pid")
    [[ $state == T* ]] && return 0
    sleep 0.05
  done
  fail "$1: kvmr did not stop (state '$state')"
  return 1
}

pid_of() { pgrep -P "$(tm display -p -t "$1" '#{pane_pid}')" -x kvmr; }

MAIN_TOP="╔══════════════════════════════════════════════════════════════════════════════╗"
LEGEND_F5="║ F5  Geo (State/SCF/Country) ║"
LEGEND_F10="║ F10 Exit from this          ╔"

# --- 1. Start-up on 1 June 1993: the six-month notice only, then the main screen; keys that
# mean nothing change nothing; F10 ends with status 0 and the shell's screen back.
start notice "1993-06-01 12:00:00" xterm-256color -C "$EDITION"
if wait_for notice "This database:  KVMR,  is now more than 6 months old!"; then
  screen_of notice | grep -qF "more than one year" && fail "notice: one-year notice on 1993-06-01"
  wait_for notice "Press any key to return to the previous screen..."
  tm send-keys -t notice Enter
  wait_for notice "$LEGEND_F5"
  screen_of notice | grep -qF "is now more than" && fail "notice: a second notice on 1993-06-01"
  screen_of notice >"$WORK/main.txt"
  head -1 "$WORK/main.txt" | grep -qxF "$MAIN_TOP" || fail "notice: main screen frame not at the top"
  grep -qF "$LEGEND_F10" "$WORK/main.txt" || fail "notice: F10 legend line"
  grep -qF "║       program               ║" "$WORK/main.txt" || fail "notice: 'program' line"
  tm capture-pane -e -p -t notice | grep -qF $'\e[32m' || fail "notice: legend not in green"
  tm send-keys -t notice a Enter Up F8 Escape
  sleep 0.3
  [ "$(screen_of notice)" = "$(cat "$WORK/main.txt")" ] || fail "notice: keys that mean nothing changed the screen"
  tm send-keys -t notice F10
  wait_end notice
  screen_of notice | grep -qF "$LEGEND_F5" && fail "notice: the full screen is still shown"
  finished notice 0
fi

# --- 2. Before 1 May 1993 no notice; Esc then 0 ends the program like F10.
start esc "1993-04-30 23:59:00" xterm -C "$EDITION"
if wait_for esc "$LEGEND_F5"; then
  tm send-keys -t esc Escape
  sleep 0.2
  tm send-keys -t esc 0
  finished esc 0
fi

# --- 3. After 31 October 1994 all three notices, one key each.
start three "1994-11-01 08:00:00" screen -C "$EDITION"
for age in "6 months" "one year" "two years"; do
  wait_for three "is now more than $age old!" || break
  tm send-keys -t three Enter
done
wait_for three "$LEGEND_F5" && tm send-keys -t three F10
finished three 0

# --- 4. A database file missing: the title screen stays while the error is reported at the
# cursor (time, then the two numbers), then status 1 and the file named on stderr.
mkdir -p "$WORK/partial"
cp "$EDITION/KVMR.CDB" "$EDITION/KVMR.RP" "$EDITION/KVMR.KP" "$WORK/partial/"
start missing "1993-01-01 10:20:30" xterm-256color -C "$WORK/partial"
if wait_for missing "Thessalvornikan"; then
  wait_for missing "Press  F1  for help."
  wait_for missing "Copyright (c) 1992 Marrowind Software."
  wait_for missing "Marrowind Software - directories"
  tm capture-pane -e -p -t missing | grep -q $'\e\\[[0-9;]*5[;m]' || fail "missing: no blinking F1"
  wait_for missing "10:20:3"
  wait_for missing "$(printf ' 53 %10s 10 ' '')"
  finished missing 1
  grep -qF "KVMR.NP" "$WORK/missing.err" || fail "missing: stderr does not name KVMR.NP: $(cat "$WORK/missing.err")"
  [ "$(wc -l <"$WORK/missing.err")" -eq 1 ] || fail "missing: stderr is not one line"
fi

# The same outside UTF-8 and with 8 colours: lines in ASCII, bright colours as bold.
LOCALE=C start ascii "1993-01-01 10:20:30" screen -C "$WORK/partial"
if wait_for ascii "+------------------------------------------------------------------------------+"; then
  wait_for ascii "|                                 Thessalvornikan                              |"
  tm capture-pane -e -p -t ascii | grep "Press" | grep -qE $'\e\\[(1;5|5;1)m[^ ]*F1' ||
    fail "ascii: F1 is not bold and blinking"
  finished ascii 1
fi

# --- 5. Signals: SIGTERM ends with 143, Ctrl-C (the terminal's interrupt) with 130; both
# put the terminal back.
start term "1993-01-01 10:00:00" xterm-256color -C "$EDITION"
if wait_for term "$LEGEND_F5"; then
  kill -TERM "$(pid_of term)"
  finished term 143
fi
start intr "1993-01-01 10:00:00" xterm-256color -C "$EDITION"
if wait_for intr "$LEGEND_F5"; then
  tm send-keys -t intr C-c
  finished intr 130
fi

# A crash too leaves the terminal as it was (a sanitizer's own handler would change the
# status, so it is told to leave this signal alone).
EXTRA_ASAN_OPTIONS=":handle_segv=0" start crash "1993-01-01 10:00:00" xterm-256color -C "$EDITION"
if wait_for crash "$LEGEND_F5"; then
  kill -SEGV "$(pid_of crash)"
  wait_end crash
  screen_of crash | grep -qF "$LEGEND_F5" && fail "crash: the full screen is still shown"
  finished crash 139
fi

# --- 6. Ctrl-Z in a shell with job control: the shell's screen while kvmr is stopped; after
# fg the screen is painted again. kvmr is the job itself here (a wrapper would stop first
# and let the shell print over the full screen before kvmr has left it).
tm new-session -d -s suspend -x 80 -y 25 "bash --norc --noprofile -i"
wait_for suspend 'bash-'
S=$(printf %q "$WORK/suspend")
tm send-keys -t suspend "stty -g >$S.before; $(printf '%q ' env TERM=xterm-256color \
  LC_ALL=C.UTF-8 LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@1993-01-01 10:00:00" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
  "$KVMR" -C "$EDITION") 2>$S.err" Enter
if wait_for suspend "$LEGEND_F5"; then
  tm send-keys -t suspend C-z
  # The wrapper script stops at once, so the shell may print "Stopped" while kvmr is still
  # leaving the full-screen mode, onto the screen that then goes away: what counts is that
  # kvmr itself stops and gives the screen back.
  wait_stopped suspend
  wait_gone suspend "$LEGEND_F5"
  tm send-keys -t suspend "fg; echo \$? >$S.status.tmp; stty -g >$S.after; mv $S.status.tmp $S.status" Enter
  wait_for suspend "$LEGEND_F5"
  tm send-keys -t suspend F10
  finished suspend 0
fi

# --- 7. Size: too small asks for 80x24 and ignores keys; 80x24 shows rows 1 to 24; a
# resize repaints everything.
start size "1993-01-01 10:00:00" xterm-256color -C "$EDITION"
if wait_for size "$LEGEND_F5"; then
  tm resize-window -t size -x 79 -y 30
  wait_for size "Please make the terminal at least 80 columns by 24 rows."
  tm send-keys -t size F10  # dropped: the screen cannot be seen
  tm resize-window -t size -x 80 -y 24
  wait_for size "$LEGEND_F10"
  screen_of size | head -1 | grep -qxF "$MAIN_TOP" || fail "size: 80x24 does not start at row 1"
  [ "$(screen_of size | tail -1)" = "║$(printf '%78s' '')║" ] || fail "size: 80x24 does not end at row 24"
  tm resize-window -t size -x 100 -y 30
  wait_for size "╚══════════════════════════════════════════════════════════════════════════════╝"
  [ -e "$WORK/size.status" ] && fail "size: F10 acted while the screen was too small"
  tm send-keys -t size F10
  finished size 0
fi

# --- 8. Refusals, all with status 2 and not one escape byte.
"$KVMR" -C "$EDITION" </dev/null >"$WORK/redirected.out" 2>"$WORK/redirected.err" && status=0 || status=$?
[ "$status" = 2 ] || fail "stdin not a terminal: status $status"
[ -s "$WORK/redirected.out" ] && fail "stdin not a terminal: wrote to stdout"
[ "$(wc -l <"$WORK/redirected.err")" -eq 1 ] || fail "stdin not a terminal: stderr is not one line"

"$KVMR" --no-such-option >/dev/null 2>"$WORK/usage.err" && status=0 || status=$?
[ "$status" = 2 ] || fail "unknown argument: status $status"
grep -q "usage: kvmr" "$WORK/usage.err" || fail "unknown argument: no usage on stderr"

for term in dumb no-such-terminal ""; do
  TERM=$term script -q -e -c "$(printf '%q ' "$KVMR" -C "$EDITION")" /dev/null \
    >"$WORK/refused.out" 2>&1 && status=0 || status=$?
  [ "$status" = 2 ] || fail "TERM='$term': status $status"
  grep -q $'\e' "$WORK/refused.out" && fail "TERM='$term': escape bytes written"
  grep -q "kvmr: " "$WORK/refused.out" || fail "TERM='$term': no message"
done

# Standard output redirected while standard input is the terminal.
tm new-session -d -s stdout -x 80 -y 25 "$(printf '%q ' bash -c \
  '"$1" -C "$2" >"$3.out" 2>"$3.err"; echo $? >"$3.status"' _ "$KVMR" "$EDITION" "$WORK/stdout")"
i=0
while [ ! -e "$WORK/stdout.status" ] && ((i++ < 100)); do sleep 0.05; done
[ "$(cat "$WORK/stdout.status" 2>/dev/null)" = 2 ] || fail "stdout not a terminal: status $(cat "$WORK/stdout.status" 2>/dev/null)"
[ -s "$WORK/stdout.out" ] && fail "stdout not a terminal: wrote to stdout"
grep -q "kvmr: " "$WORK/stdout.err" || fail "stdout not a terminal: no message"

if [ "$FAILURES" -gt 0 ]; then
  echo "$FAILURES failure(s)" >&2
  exit 1
fi
echo "all end-to-end checks passed"
