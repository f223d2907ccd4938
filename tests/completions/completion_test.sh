#!/usr/bin/env bash
# The bash completions loaded into bash as bash-completion loads them, and a few command lines
# completed: commands, options, formats, sheets, and the keywords and geo codes read from the
# edition named on the line or from the default one. Args: the source dir, the build dir.
set -uo pipefail
src="$1"
build="$2"
[ -f /usr/share/bash-completion/bash_completion ] ||
  { echo "bash-completion is not installed: the completions are tried without its helpers"; }
export PATH="$build:$PATH"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data"
unset KVMR_EDITION

status=0
# check WORDS... -- EXPECTED...: the line's last word is completed; every EXPECTED must be
# offered, and with -x, nothing else.
check() {
  local exact=0
  [ "$1" = -x ] && { exact=1; shift; }
  local words=()
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  local got
  got="$(bash --norc --noprofile -c '
    [ -f /usr/share/bash-completion/bash_completion ] && . /usr/share/bash-completion/bash_completion
    . "$0/completions/kvmr-edition.bash"
    . "$0/completions/kvmr.bash"
    shift
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 ))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    if [ "$1" = kvmr ]; then _kvmr; else _kvmr_edition; fi
    printf "%s\n" "${COMPREPLY[@]}" | sort' "$src" x "${words[@]}")"
  local want
  for want in "$@"; do
    grep -qx -- "$want" <<< "$got" || {
      echo "'${words[*]}' does not offer '$want'; it offers:"; echo "$got"; status=1; }
  done
  if [ "$exact" = 1 ] && [ "$(grep -c . <<< "$got")" != "$#" ]; then
    echo "'${words[*]}' offers more than '$*':"; echo "$got"; status=1
  fi
}

sample="$src/editions/sample"
check kvmr-edition "" -- build check dump import list query help --version
check -x kvmr-edition du -- dump
check -x kvmr-edition dump --f -- --format --find
check -x kvmr-edition dump --o -- --order
check kvmr-edition dump "$sample" --format "" -- text csv json vcard3 items mutt-aliases
check -x kvmr-edition query --format a -- addresses
check kvmr-edition print --labels "" -- letter-30 a4-21 a4-24-edge
check -x kvmr-edition dump --order "" -- stored name
check -x kvmr-edition print --paper "" -- letter a4
check -x kvmr-edition list "" -- keywords geo
check -x kvmr-edition help bu -- build
# From the edition the line names, small letters typed as capitals.
check kvmr-edition dump "$sample" --keyword "" -- AMIGA ART CONVENTION
check -x kvmr-edition dump "$sample" --keyword conv -- CONVENTION
check kvmr-edition query "$sample" chess --geo "" -- MA 010
# Without a DIR, from the default edition; a new keyword for import is not offered.
mkdir -p "$home/data/kvmr"
ln -s "$sample" "$home/data/kvmr/edition"
check -x kvmr-edition dump --keyword ami -- AMIGA
check -x kvmr-edition import book.vcf --keyword "" --
check -x kvmr "" -- -C --no-mouse --help --version
check -x kvmr -C "$src/editi" -- "$src/editions"
check -x kvmr --n -- --no-mouse
# A value that is free text has nothing offered, not the options.
check -x kvmr-edition dump --find "" --
[ "$status" = 0 ] && echo "completed as expected"
exit "$status"
