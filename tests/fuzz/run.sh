#!/usr/bin/env bash
# Runs the fuzzer for a few seconds on a scratch corpus seeded from the committed one.
set -eu
fuzzer=$1 dir=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" -dict="$dir/json.dict" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$work" "$dir/normalize_state" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
