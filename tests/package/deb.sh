#!/usr/bin/env bash
# The Debian package as a user gets it: it builds, Debian's checkers find no error in it or its desktop
# metadata, and its programs run from an unpacked root without the source or build tree.
set -u
build=$1 source=$2 version=$3
failures=0
check() { # name, status
  if [ "$2" -eq 0 ]; then echo "ok - $1"; else echo "not ok - $1"; failures=$((failures + 1)); fi
}

out=$(cd "$build" && cpack -G DEB 2>&1); status=$?
deb="$build/arvelo_${version}_$(dpkg --print-architecture).deb"
check "make package builds $(basename "$deb")" $([ $status -eq 0 ] && [ -f "$deb" ]; echo $?)
[ -f "$deb" ] || { echo "$out"; exit 1; }

errors=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep '^E:')
check "lintian reports no error" $([ -z "$errors" ]; echo $?)
[ -z "$errors" ] || echo "$errors"

root=$(mktemp -d)
serve=""
trap 'kill "$serve" 2>/dev/null; rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
out=$(desktop-file-validate "$share/applications/de.arvelo.Arvelo.desktop" 2>&1); status=$?
check "desktop-file-validate passes" $([ $status -eq 0 ] && ! grep -q error <<<"$out"; echo $?)
[ -z "$out" ] || echo "$out"
# The window's class is its application id (GTK sets it from the program name the host gives).
id=$(grep -oP 'APPLICATION_ID = "\K[^"]+' "$source/host/identity.hpp")
check "the menu entry's StartupWMClass is the window's class $id" \
  $(grep -qx "StartupWMClass=$id" "$share/applications/$id.desktop"; echo $?)
out=$(appstreamcli validate --no-net --pedantic "$share/metainfo/de.arvelo.Arvelo.metainfo.xml" 2>&1); status=$?
check "appstreamcli validate passes" $status
[ $status -eq 0 ] || echo "$out"
check "the metainfo names this release" $(grep -q "<release version=\"$version\"" "$share/metainfo/de.arvelo.Arvelo.metainfo.xml"; echo $?)
for icon in scalable/apps/de.arvelo.Arvelo.svg 48x48/apps/de.arvelo.Arvelo.png 128x128/apps/de.arvelo.Arvelo.png \
            256x256/apps/de.arvelo.Arvelo.png; do
  check "icon $icon" $([ -s "$share/icons/hicolor/$icon" ]; echo $?)
done
for size in 48 128 256; do
  check "the ${size} px icon is ${size} px" $(identify -format '%wx%h' "$share/icons/hicolor/${size}x${size}/apps/de.arvelo.Arvelo.png" | grep -qx "${size}x${size}"; echo $?)
done
page=$(zcat "$share/man/man1/arvelo.1.gz")
for option in serve port data-dir version help; do
  roff="\\-\\-${option//-/\\-}"  # roff writes each hyphen as \-
  check "the man page documents --$option" $(grep -qF -- "$roff" <<<"$page"; echo $?)
done
check "the man page names no machine's home" $(grep -qF '$XDG_DATA_HOME/de.arvelo.Arvelo' <<<"$page"; echo $?)
check "the licence report and copyright are there" $([ -s "$share/doc/arvelo/THIRD_PARTY_LICENSES.txt" ] && [ -s "$share/doc/arvelo/copyright" ]; echo $?)

# Nothing in the package may lead back to where it was built.
leaks=$(grep -rlaF -e "$(realpath "$source")" -e "$(realpath "$build")" "$root" 2>/dev/null)
check "no file points into the source or build tree" $([ -z "$leaks" ]; echo $?)
[ -z "$leaks" ] || echo "$leaks"

out=$("$root/usr/bin/arvelo" --version); check "the unpacked arvelo --version" $([ "$out" = "Arvelo $version" ]; echo $?)
check "the unpacked arvelo-engine answers" $("$root/usr/bin/arvelo-engine" --list | grep -qx monthViewFigures; echo $?)
log="$root/serve.log"
"$root/usr/bin/arvelo" --serve --port 0 >"$log" 2>&1 &
serve=$!
address=""
for _ in $(seq 50); do address=$(head -n1 "$log"); [ -n "$address" ] && break; sleep 0.1; done
page=$(curl -fsS "${address%/}/index.html" 2>/dev/null)
check "the unpacked arvelo --serve --port 0 answers the page" $(grep -q "<html" <<<"$page"; echo $?)

exit $failures
