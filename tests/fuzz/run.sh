#!/usr/bin/env bash
# Runs a fuzzer for a few seconds on a scratch corpus seeded from the committed one.
# Usage: run.sh FUZZER CORPUS_DIR SECONDS [DICTIONARY]
set -eu
fuzzer=$1 corpus=$2 seconds=$3 dict=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$fuzzer" ${dict:+-dict="$dict"} -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  "$work" "$corpus" 2>&1 | tail -n 15
exit "${PIPESTATUS[0]}"
