#!/usr/bin/env bash
# One walk through each browsing mode on the sample edition, with real keys in a real
# terminal: tmux on a private socket, 80x25, xterm-256color, a UTF-8 locale.
# Usage: modes_e2e.sh path/to/kvmr source-dir
set -euo pipefail

KVMR=$(realpath "$1")
SOURCE=$(realpath "$2")
EDITION=${KVMR_E2E_EDITION:-$SOURCE/editions/sample}

if [[ ! -f $EDITION/KVMR.RP ]]; then
  echo "skipped: no sample edition at $EDITION yet"
  exit 0
fi
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed"
  exit 0
fi

SOCKET=kvmr-modes-e2e-$$
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

screen_text() { tm capture-pane -p -t walk 2>/dev/null || echo "(the program has ended)"; }
row() { screen_text | sed -n "${1}p"; }

# Waits until row $1 (0: any row) contains the text $2.
wait_for() {
  local r=$1 text=$2
  for _ in $(seq 1 100); do
    if [[ $r == 0 ]]; then
      screen_text | grep -qF -- "$text" && return 0
    else
      row "$r" | grep -qF -- "$text" && return 0
    fi
    sleep 0.1
  done
  fail "row $r never showed '$text'"
}

# Row $1 must not contain $2 (after the screen has settled).
refute() {
  row "$1" | grep -qF -- "$2" && fail "row $1 still shows '$2'"
  return 0
}

key() { tm send-keys -t walk "$@"; }
typed() { tm send-keys -t walk -l "$1"; }

find_text() {  # F6, the text, Enter; the prompt must come and go
  key F6
  wait_for 9 "then PRESS the Enter<-- key!"
  typed "$1"
  key Enter
  for _ in $(seq 1 100); do
    row 9 | grep -qF "then PRESS the Enter" || return 0
    sleep 0.1
  done
  fail "the find prompt for '$1' did not go away"
}

tm new-session -d -s walk -x 80 -y 25 \
  "cd '$EDITION' && exec env TERM=xterm-256color LC_ALL=C.UTF-8 '$KVMR'"

# The age notices (each waits for a key) come first, depending on today's date.
for _ in $(seq 1 100); do
  text=$(screen_text)
  grep -qF "F9  Database profile" <<<"$text" && break
  if grep -qF "Press any key to return to the previous screen" <<<"$text"; then
    key Space
  fi
  sleep 0.1
done
wait_for 19 "F9  Database profile"

# The main screen: item 1, the first name, keyword -1 with 3 items, MA with 19.
wait_for 19 "-1 "
wait_for 19 " 3 "
wait_for 22 "MA "
wait_for 22 " 19 "

# ITEM mode.
key F2
wait_for 5 "F2  First Item"
wait_for 3 "►"
first_item=$(row 3)
key F3
for _ in $(seq 1 50); do [[ $(row 3) != "$first_item" ]] && break; sleep 0.1; done
[[ $(row 3) != "$first_item" ]] || fail "F3 did not move to the next item"
key F2
for _ in $(seq 1 50); do [[ $(row 3) == "$first_item" ]] && break; sleep 0.1; done
[[ $(row 3) == "$first_item" ]] || fail "F2 did not go back to the first item"
key F10
wait_for 5 "F2  Item"
refute 3 "►"

# NAME mode.
key F3
wait_for 5 "F2  First Name"
wait_for 16 "►"
find_text smith
wait_for 16 "SMITH/MARY"
find_text SMO
wait_for 16 "SMOKE"
key F10
wait_for 7 "F3  Name"

# KEYWORD mode.
key F4
wait_for 5 "F2  First Keyword"
find_text book
wait_for 19 "BOOK-CLUB"
find_text arts
wait_for 19 "ART-PR"
key F10
wait_for 9 "F4  Keyword"

# GEO mode.
key F5
wait_for 5 "F2  First Geo"
find_text canada
wait_for 22 "CANADA"
find_text cana
wait_for 22 "CANADA"
key F3
wait_for 22 "HOLLAND"
key F10
wait_for 11 "F5  Geo (State/SCF/Country)"

# F10 in the main loop ends the program.
key F10
for _ in $(seq 1 50); do
  tm has-session -t walk 2>/dev/null || { echo "ok: walked through the four modes"; exit 0; }
  sleep 0.1
done
fail "the program did not end on F10"
