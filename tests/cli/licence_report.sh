#!/usr/bin/env bash
# Every Debian package whose library the program loads, and every npm package the page ships, stands in the
# licence report packed into the program.
set -u
arvelo=$1 report=$2 web=$3
failures=0
names=$(node -e 'for (const p of JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).packages) console.log(p.name)' "$report")
check() { # name
  if grep -qx -- "$1" <<<"$names"; then echo "ok - $1"; else echo "not ok - $1 is missing from the report"; failures=$((failures + 1)); fi
}
packages=$(ldd "$arvelo" | awk '/=> \// { print $3 }' | xargs -r realpath | xargs -r dpkg -S 2>/dev/null | cut -d: -f1 | sort -u)
[ -n "$packages" ] || { echo "not ok - ldd named no packaged library"; exit 1; }
for package in $packages; do check "$package"; done
# The page's npm packages: the vendored modules copied next to the page's own.
for folder in "$web"/js/vendor/*/; do check "$(basename "$folder")"; done
exit $failures
