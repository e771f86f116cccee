#!/usr/bin/env bash
# The core's floors: a file in core/src/FLOOR/ includes only its own floor and the floors that
# core/CMakeLists.txt lists before it, and a header without a folder only from its own folder. A public
# header stands on the floor of the source named after it; one without a source stands on the ground.
set -u
core=$1/core
floors=($(grep -o 'src/[a-z_]*/' "$core/CMakeLists.txt" | awk -F/ '!seen[$2]++ { print $2 }'))
[ "${#floors[@]}" -gt 1 ] || { echo "not ok - no floors listed in core/CMakeLists.txt"; exit 1; }

rank() {
  local i
  for i in "${!floors[@]}"; do [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
headerRank() {
  local source
  source=$(cd "$core/src" && ls -- */"$1".cpp 2>/dev/null | head -n 1)
  if [ -n "$source" ]; then rank "${source%%/*}"; else echo 0; fi
}

failures=0
check() {  # FILE RANK
  local file=$1 own=$2 header at
  for header in $(sed -n 's|^#include "arvelo/\([a-z_]*\)\.hpp".*|\1|p' "$file"); do
    at=$(headerRank "$header")
    if [ "$at" -gt "$own" ]; then
      echo "not ok - ${file#$core/} (${floors[$own]}) includes arvelo/$header.hpp (${floors[$at]})"
      failures=$((failures + 1))
    fi
  done
  for header in $(sed -n 's|^#include "\([a-z_]*\.hpp\)".*|\1|p' "$file"); do
    if [ ! -f "$(dirname "$file")/$header" ]; then
      echo "not ok - ${file#$core/} includes $header from another folder"
      failures=$((failures + 1))
    fi
  done
}

for file in "$core"/src/*; do
  [ -d "$file" ] || { echo "not ok - ${file#$core/} stands on no floor"; failures=$((failures + 1)); continue; }
  own=$(rank "$(basename "$file")")
  [ "$own" -ge 0 ] || { echo "not ok - ${file#$core/} is no floor of core/CMakeLists.txt"; failures=$((failures + 1)); continue; }
  for source in "$file"/*.cpp "$file"/*.hpp; do [ -f "$source" ] && check "$source" "$own"; done
done
for header in "$core"/include/arvelo/*.hpp; do check "$header" "$(headerRank "$(basename "$header" .hpp)")"; done
[ "$failures" -eq 0 ] && echo "ok - ${floors[*]}"
exit "$failures"
