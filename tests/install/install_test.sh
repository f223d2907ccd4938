#!/usr/bin/env bash
# make install DESTDIR=... PREFIX=... puts both programs and both manual pages in place,
# and the pages read as manual pages. Args: the source dir, the build dir.
set -euo pipefail
src="$1"
build="$2"
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT

make -s -C "$src" install BUILD="$build" JOBS=1 DESTDIR="$dest" PREFIX=/opt/kvmr > "$dest.log" 2>&1 || {
  cat "$dest.log"; rm -f "$dest.log"; exit 1
}
rm -f "$dest.log"
status=0
for f in bin/kvmr bin/kvmr-edition share/man/man1/kvmr.1 share/man/man1/kvmr-edition.1 \
  share/doc/kvmr/README.md share/doc/kvmr/FORMAT.md share/bash-completion/completions/kvmr \
  share/bash-completion/completions/kvmr-edition share/zsh/vendor-completions/_kvmr \
  share/zsh/vendor-completions/_kvmr-edition; do
  [ -f "$dest/opt/kvmr/$f" ] || { echo "not installed: $f"; status=1; }
done
for p in kvmr kvmr-edition; do
  if readelf -S "$dest/opt/kvmr/bin/$p" | grep -q '\.debug_info'; then
    echo "$p is installed unstripped"; status=1
  fi
done
for p in kvmr kvmr-edition; do
  "$dest/opt/kvmr/bin/$p" --version | grep -q "^$p 1\." || { echo "$p --version failed"; status=1; }
done
[ "$status" = 0 ] || exit 1
# Nothing is installed outside DESTDIR's PREFIX.
extra="$(cd "$dest" && find . -mindepth 1 -maxdepth 1 ! -name opt)"
[ -z "$extra" ] || { echo "installed outside the prefix: $extra"; exit 1; }

command -v man > /dev/null || { echo "man is not installed: the pages are not shown"; exit 77; }
for p in kvmr kvmr-edition; do
  page="$dest/opt/kvmr/share/man/man1/$p.1"
  shown="$(MANWIDTH=80 man -l -P cat "$page" 2> "$dest/warnings")"
  if [ -s "$dest/warnings" ]; then echo "man -l $p.1 warns:"; cat "$dest/warnings"; exit 1; fi
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
    grep -q "^$section" <<< "$shown" || { echo "$p.1 has no $section section"; exit 1; }
  done
  grep -Eq "^ +$p +- " <<< "$shown" || { echo "$p.1 does not name $p"; exit 1; }
  # Each form of the command begins a line of its own (a missing .br runs two together).
  synopsis="$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<< "$shown")"
  if grep -Eq "[^ ] +$p( |$)" <<< "$synopsis"; then
    echo "$p.1: two forms of the command share a SYNOPSIS line:"; echo "$synopsis"; exit 1
  fi
done
# make uninstall takes away every file make install put, and the folder of the documents.
make -s -C "$src" uninstall BUILD="$build" DESTDIR="$dest" > /dev/null || { echo "make uninstall failed"; exit 1; }
left="$(cd "$dest" && find . -type f ! -name warnings)"
[ -z "$left" ] || { echo "left after make uninstall: $left"; exit 1; }
[ ! -d "$dest/opt/kvmr/share/doc/kvmr" ] || { echo "make uninstall left share/doc/kvmr"; exit 1; }
echo "installed and shown: kvmr, kvmr-edition and their manual pages; uninstalled"
