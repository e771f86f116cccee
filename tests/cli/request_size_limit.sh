#!/usr/bin/env bash
# arvelo-engine answers a request up to 32 MB and refuses a longer one before parsing it. The requests are
# made here: a valid request padded with leading blanks to the size each case names.
set -u
engine=$1
limit=$((32 * 1024 * 1024))
request='{"op":"coreVersion","args":[]}'
refusal='{"ok":false,"error":"Anfrage ist zu groß (mehr als 32 MB)"}'
failures=0

# total size, then what follows the padding, the expected exit status and the expected answer (a prefix
# when it ends with *)
cases=(
  "$limit|$request|0|{\"ok\":true,*"
  "$((limit + 1))|$request|2|$refusal"
  # Not JSON at all: the size is refused, not the text.
  "$((limit + 1))|not json|2|$refusal"
  # Far more than the limit: the engine stops reading, answers, and the writer sees the pipe closed.
  "$((limit * 4))|$request|2|$refusal"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r size tail status expected <<<"$entry"
  answer=$({ head -c $((size - ${#tail})) /dev/zero | tr '\0' ' '; printf '%s' "$tail"; } 2>/dev/null | "$engine")
  result=$?
  name="$size bytes ending in '$tail'"
  # shellcheck disable=SC2053  # the expected answer may end in a wildcard
  if [ "$result" -eq "$status" ] && [[ "$answer" == $expected ]]; then
    echo "ok - $name"
  else
    echo "not ok - $name: exit $result, answer ${answer:0:120}"
    failures=$((failures + 1))
  fi
done
exit $failures
