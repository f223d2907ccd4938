#!/usr/bin/env bash
# Damaged editions in a real terminal, with the edition tool's check and a trace of every
# open: the table of cases and the runner are in damage_e2e.py.
# usage: damage_e2e.sh path/to/kvmr source-dir
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 is needed (make deps installs it)"; exit 1; }
exec python3 -B "$2/tests/e2e/damage_e2e.py" "$1" "$2"
