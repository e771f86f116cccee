#!/usr/bin/env bash
# The host's options that need no window: version, help, bad options, and start-up failure without a display.
set -u
arvelo=$1 version=$2
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok - $1"; else echo "not ok - $1"; failures=$((failures + 1)); fi
}

out=$("$arvelo" --version); check "--version prints the product and version" $([ "$out" = "Arvelo $version" ]; echo $?)
out=$("$arvelo" --help); check "--help lists --serve, --port and --data-dir" \
  $(grep -q -- --serve <<<"$out" && grep -q -- --port <<<"$out" && grep -q -- --data-dir <<<"$out"; echo $?)
"$arvelo" --bogus >/dev/null 2>&1; check "an unknown option exits 2" $([ $? -eq 2 ]; echo $?)
"$arvelo" --serve --port 70000 >/dev/null 2>&1; check "a port out of range exits 2" $([ $? -eq 2 ]; echo $?)

data=$(mktemp -d)
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$arvelo" --data-dir "$data" 2>&1 >/dev/null); status=$?
rm -rf "$data"
check "no display: non-zero exit" $([ $status -ne 0 ]; echo $?)
check "no display: 'error while running Arvelo' and the reason" $([[ "$err" == "error while running Arvelo: "?* ]]; echo $?)

exit $failures
