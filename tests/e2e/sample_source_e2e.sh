#!/usr/bin/env bash
# The sample edition's source must still be what its generator writes, and must still meet
# every figure the browser's carried tables rely on. Args: the kvmr binary (unused), the
# source dir.
set -euo pipefail
src="$2"
command -v python3 >/dev/null || { echo "skipped: python3 is not installed (make deps installs it)"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 "$src/tools/make_sample.py" --out "$tmp/items.txt" >/dev/null
if ! cmp -s "$tmp/items.txt" "$src/editions/sample/items.txt"; then
  echo "editions/sample/items.txt differs from what tools/make_sample.py writes:"
  diff "$tmp/items.txt" "$src/editions/sample/items.txt" | head -20
  exit 1
fi
python3 "$src/tools/check_sample.py" "$src/editions/sample/items.txt" > "$tmp/report.txt" || {
  grep -E 'FAIL' "$tmp/report.txt" | head -40
  exit 1
}
tail -1 "$tmp/report.txt"
