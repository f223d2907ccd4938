#!/usr/bin/env bash
# make package's .deb: built with CPack from the build folder, unpacked into a scratch root
# (dpkg -x), both programs run from there, the files it must hold present, its binaries
# stripped, and lintian finding no error. Args: the source dir, the build dir.
set -euo pipefail
src="$1"
build="$2"
for tool in dpkg-deb dpkg-shlibdeps lintian cpack; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: no package test"; exit 77; }
done
# A package is made of a release build: binaries built with the sanitizers need their
# runtime and options, and are no package to hand anyone.
if grep -qx 'KVMR_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "a sanitizer build is not packaged"; exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The package of what is built already, made aside so the build folder keeps no leftovers.
if ! (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out") \
  > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"; exit 1
fi
deb="$(ls "$scratch"/out/*.deb)"
echo "package: $(basename "$deb")"

root="$scratch/root"
dpkg -x "$deb" "$root"
status=0
for f in usr/bin/kvmr usr/bin/kvmr-edition usr/share/man/man1/kvmr.1.gz \
  usr/share/man/man1/kvmr-edition.1.gz usr/share/doc/kvmr/README.md \
  usr/share/doc/kvmr/FORMAT.md usr/share/doc/kvmr/copyright usr/share/doc/kvmr/changelog.gz \
  usr/share/bash-completion/completions/kvmr usr/share/bash-completion/completions/kvmr-edition \
  usr/share/zsh/vendor-completions/_kvmr usr/share/zsh/vendor-completions/_kvmr-edition; do
  [ -f "$root/$f" ] || { echo "not in the package: $f"; status=1; }
done
for p in kvmr kvmr-edition; do
  file="$root/usr/bin/$p"
  if readelf -S "$file" | grep -q '\.debug_info\|\.symtab'; then
    echo "$p is not stripped"; status=1
  fi
  "$file" --version | grep -q "^$p 1\." || { echo "$p --version failed"; status=1; }
done
# The tool from the package reads an edition, and so does the browser's start (up to the
# terminal it needs).
"$root/usr/bin/kvmr-edition" dump "$src/editions/sample" --format json > "$scratch/sample.json" ||
  { echo "kvmr-edition dump from the package failed"; status=1; }
grep -q '"schema": 1' "$scratch/sample.json" || { echo "the dump holds no items"; status=1; }
if "$root/usr/bin/kvmr" -C "$src/editions/sample" < /dev/null > /dev/null 2> "$scratch/kvmr.err"; then
  echo "kvmr ran without a terminal"; status=1
fi
grep -q "terminal" "$scratch/kvmr.err" || { echo "kvmr from the package:"; cat "$scratch/kvmr.err"; status=1; }
# Its dependencies were worked out from the binaries.
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libc6' <<< "$depends" || { echo "Depends holds no libc6: '$depends'"; status=1; }
grep -q 'libncursesw6\|libtinfo6' <<< "$depends" || { echo "Depends holds no curses: '$depends'"; status=1; }
[ "$status" = 0 ] || exit 1

lintian --tag-display-limit 0 --fail-on error "$deb" > "$scratch/lintian.log" 2>&1 || {
  echo "lintian finds errors:"; cat "$scratch/lintian.log"; exit 1
}
grep -c '^W:' "$scratch/lintian.log" > /dev/null && sed -n '/^W:/p' "$scratch/lintian.log" || true
echo "packaged, unpacked and run; lintian: no error"
