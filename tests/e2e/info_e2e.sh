#!/usr/bin/env bash
# The help menu and the profile in a real terminal: F1, every page of the menu and back to
# the menu, F10 back to the main screen, F9 the profile and any key back, F10 to end.
# Usage: info_e2e.sh path/to/kvmr source-dir
# KVMR_E2E_EDITION may name another edition folder than the committed sample.
set -euo pipefail

KVMR=$1
SRC=$2
EDITION=${KVMR_E2E_EDITION:-$SRC/editions/sample}

if [[ ! -f $EDITION/KVMR.RP ]]; then
  echo "info_e2e: skipped, no edition at $EDITION yet"
  exit 0
fi
if ! command -v tmux >/dev/null; then
  echo "info_e2e: skipped, tmux is not installed"
  exit 0
fi

WORK=$(mktemp -d)
# A private server whose socket lives in the work folder and goes with it.
export TMUX_TMPDIR=$WORK
unset TMUX
SOCKET=kvmr-info-e2e
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

cat >"$WORK/tmux.conf" <<'CONF'
set -g default-terminal xterm-256color
set -g status off
set -g remain-on-exit on
set -sg escape-time 0
CONF

# Before the first age threshold, so that no notice stands between start-up and the main
# screen. A sanitizer build refuses faketime's preloaded library; it then runs on today's date.
RUN=("$KVMR" -C "$EDITION")
FAKETIME=(faketime -f '@1992-11-15 12:00:00')
if command -v faketime >/dev/null && "${FAKETIME[@]}" "$KVMR" --version >/dev/null 2>&1; then
  RUN=("${FAKETIME[@]}" "${RUN[@]}")
fi

fail() {
  echo "info_e2e: $*" >&2
  echo "---- screen ----" >&2
  tmux -L "$SOCKET" capture-pane -p -t e2e >&2 || true
  exit 1
}

screen_text() { tmux -L "$SOCKET" capture-pane -p -t e2e; }

# Waits up to 10 s until the screen shows the text.
wait_for() {
  local deadline=$((SECONDS + 10))
  until screen_text | grep -qF -- "$1"; do
    ((SECONDS < deadline)) || fail "timed out waiting for: $1"
    sleep 0.1
  done
}

# Checks that the text stands at row and column.
expect_at() {
  local row=$1 column=$2 text=$3 line
  line=$(screen_text | sed -n "${row}p")
  local want
  want=$(printf '%*s%s' $((column - 1)) '' "$text")
  [[ ${line:0:${#want}} == "$want" ]] || fail "row $row: want '$want', got '$line'"
}

# Checks that the row holds exactly the text from the column on (trailing blanks aside).
expect_row() {
  local row=$1 column=$2 text=$3 line want
  line=$(screen_text | sed -n "${row}p")
  line=${line%"${line##*[! ]}"}
  want=$(printf '%*s%s' $((column - 1)) '' "$text")
  [[ $line == "$want" ]] || fail "row $row: want '$want', got '$line'"
}

keys() { tmux -L "$SOCKET" send-keys -t e2e "$@"; }

# A shell in the pane keeps the program's exit status: tmux does not always reap a pane's
# process promptly enough to report it.
STATUS_FILE=$WORK/status
# shellcheck disable=SC2016  # the inner shell expands these
tmux -L "$SOCKET" -f "$WORK/tmux.conf" new-session -d -s e2e -x 80 -y 25 \
  env TERM=xterm-256color LC_ALL=C.UTF-8 STATUS_FILE="$STATUS_FILE" \
  sh -c '"$@"; echo $? >"$STATUS_FILE"' sh "${RUN[@]}"

# Any age notice still shown (no faketime) is passed with a key.
MAIN="F9  Database profile"
deadline=$((SECONDS + 20))
until screen_text | grep -qF "$MAIN"; do
  ((SECONDS < deadline)) || fail "timed out waiting for the main screen"
  if screen_text | grep -qF "is now more than"; then
    before=$(screen_text)
    keys Space
    until [[ $(screen_text) != "$before" ]]; do
      ((SECONDS < deadline)) || fail "the age notice did not go"
      sleep 0.1
    done
  else
    sleep 0.1
  fi
done

MENU_TOP="Press the Function Key corresponding to the subject about which"
keys F1
wait_for "$MENU_TOP"
expect_at 4 15 "F2   Item"
expect_at 20 15 "F10  Return to the previous screen..."

# Key, a row that tells the page, and where its wait stands.
pages=(
  "F2|1|1|A database is made up of ITEMs.  Each item is, in most cases, a name,|continue"
  "F3|1|1|The NAME of an item is the first line of that item/name & address.|continue"
  "F4|1|1|By KEYWORD I mean subject, or descriptor.  When you don't know where|continue"
  "F5|10|1|or the first several characters of a country name.  The program will attempt|continue"
  "F6|1|1|You may have a database of names & addresses, and various other|continue"
  "F7|2|1|This database, KVMR, was created October 31, 1992.|continue"
  "F8|1|1|Marrowind Software produces the following (and other) databases:|continue"
  "F9|24|15|Press any key to return to the previous screen...|return"
)
for page in "${pages[@]}"; do
  IFS='|' read -r key row column text wait <<<"$page"
  keys "$key"
  wait_for "$text"
  expect_at "$row" "$column" "$text"
  if [[ $wait == continue ]]; then expect_at 23 7 "Press any key to continue..."; fi
  keys Space
  wait_for "$MENU_TOP"
done

# Keys that are no page's leave the menu as it is.
keys F1 a Left
sleep 0.3
expect_row 1 1 "$MENU_TOP"
expect_row 20 15 "F10  Return to the previous screen..."

keys F10
wait_for "$MAIN"

# The profile's numbers, worked out here from the edition's files and carried tables.
records=$(($(stat -c %s "$EDITION/KVMR.RP") / 4))
read -r keyword_rows geo_rows _ <"$SRC/data/counts.txt"
read -r geos scfs states countries first_non_address < <(
  tr '\r' '\n' <"$SRC/data/tables.txt" | sed -n "$((keyword_rows + 1)),$((keyword_rows + geo_rows))p" |
    awk -v n="$geo_rows" -F'"' '
      { code[NR] = $2; sub(/^,/, "", $3); first[NR] = $3 + 0 }
      END {
        k = 0
        if (n > 0 && code[n] == ".") { k = first[n]; n-- }
        for (r = 1; r <= n; r++) {
          l = length(code[r])
          if (l == 3) s++; if (l == 2) t++; if (l > 3) c++
        }
        print n, s + 0, t + 0, c + 0, k
      }')
if ((first_non_address > 0 && first_non_address <= records + 1)); then
  with=$((first_non_address - 1)) without=$((records - first_non_address + 1))
else
  with=$records without=0
fi

keys F9
wait_for "Number of records:"
expect_row 2 5 "Name of database: KVMR"
expect_row 3 5 "Date created: October 31, 1992"
expect_row 4 5 "Number of records: $records"
expect_row 5 5 "Number of keywords: $keyword_rows"
expect_row 6 5 "Number of GEO's: $geos"
expect_row 7 5 "Number of SCF's: $scfs"
expect_row 8 5 "Number of states: $states"
expect_row 9 5 "Number of countries: $countries"
expect_row 10 5 "Records with an address: $with"
expect_row 11 5 "Records with no address: $without"
expect_row 23 3 "Press any key to return to the previous screen..."
keys x
wait_for "$MAIN"

keys F10
deadline=$((SECONDS + 10))
until [[ -s $STATUS_FILE ]]; do
  ((SECONDS < deadline)) || fail "the program did not end on F10"
  sleep 0.1
done
status=$(<"$STATUS_FILE")
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "info_e2e: passed"
