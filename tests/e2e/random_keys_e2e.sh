#!/usr/bin/env bash
# A thousand random keys in a real terminal on the sample edition: random_keys_e2e.py.
# usage: random_keys_e2e.sh path/to/kvmr source-dir
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is needed (make deps installs it)"; exit 1; }
exec python3 -B "$2/tests/e2e/random_keys_e2e.py" "$1" "$2"
