#!/usr/bin/env bash
# Runs one fuzz target for a short while: fuzz/run.sh <program> [seconds].
# The corpus grows in the build folder, seeded from fuzz/corpus/<name> when that
# exists; a crash leaves its input in <build>/fuzz/artifacts/ and fails the run.
set -euo pipefail
program=$1
seconds=${2:-${HAULVANE_FUZZ_SECONDS:-15}}
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$program" _fuzz)
out=$(dirname "$program")
corpus="$out/corpus/$name"
artifacts="$out/artifacts/$name"
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"
