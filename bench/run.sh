#!/usr/bin/env bash
# Runs every benchmark of a build folder; inputs are generated inside it.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
work="$build/bench-work"
mkdir -p "$work"
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --work "$work" --scripts "$here" || status=1
done
exit $status
