#!/usr/bin/env bash
# The .deb as a player gets it: built with cpack, unpacked into a temporary root
# with dpkg -x and started from there on the demo. The page and the demo must
# come from the unpacked tree, not from this source tree.
set -u
cpack="$1" config="$2"
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
passed=0 failed=0
check() {  # name, condition...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

if ! "$cpack" -G DEB --config "$config" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
deb=$(ls "$tmp"/out/*.deb)
root="$tmp/root"
dpkg -x "$deb" "$root"
exe="$root/usr/bin/haulvane-editor"
share="$root/usr/share/haulvane-editor"

# The install tree: program, resource root, desktop entry and both icons.
for f in usr/bin/haulvane-editor usr/share/haulvane-editor/editor/templates/index.html \
  usr/share/haulvane-editor/assets/vehicles/manifest.json \
  usr/share/applications/haulvane-editor.desktop \
  usr/share/icons/hicolor/scalable/apps/haulvane-editor.svg \
  usr/share/icons/hicolor/256x256/apps/haulvane-editor.png; do
  check "installs $f" test -f "$root/$f"
done
check "the program is executable" test -x "$exe"
desktop="$root/usr/share/applications/haulvane-editor.desktop"
for key in Name Comment Icon=haulvane-editor Exec=haulvane-editor "Categories=Game;Utility;"; do
  check "desktop entry has $key" grep -q "^$key" "$desktop"
done

# Every library the program needs comes from a package the .deb depends on.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -E 's/\(.*//; s/[[:space:]]//g')
depended_on() { [ -n "$1" ] && grep -qxF "$1" <<<"$depends"; }
while read -r lib; do
  path=$(ldd "$exe" | awk -v l="$lib" '$1 == l { print $3 }')
  pkg=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
  pkg=${pkg%%:*}
  check "depends on ${pkg:-a package} for $lib" depended_on "$pkg"
done < <(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }')

# Marks the unpacked page and empties the unpacked manifest, so that an answer
# from the source tree's files cannot pass for one from the install tree.
marker="installed-tree-$$"
printf '\n<!-- %s -->\n' "$marker" >>"$share/editor/templates/index.html"
printf '{}\n' >"$share/assets/vehicles/manifest.json"

export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/cache" LOCALAPPDATA="$tmp/player"
mkdir -p "$HOME"
out="$tmp/serve.out"
# From a folder outside any source tree, so that nothing is found by the working folder.
(cd "$tmp" && exec "$exe" --no-window --demo --port 0) >"$out" 2>"$tmp/serve.err" &
pid=$!
for _ in $(seq 600); do grep -q '^Serving on ' "$out" && break; sleep 0.1; done
line=$(head -n1 "$out")
port=${line##*:}
check "announces its address" bash -c "[[ '$line' =~ ^Serving\ on\ http://127\.0\.0\.1:[0-9]+$ ]]"

page_status=$(curl -s -o "$tmp/page" -w '%{http_code}' "http://127.0.0.1:$port/")
check "serves the page" test "$page_status" = 200
check "the page is the installed one" grep -q "$marker" "$tmp/page"
css_status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/assets/css/base.css")
check "serves the installed assets" test "$css_status" = 200

info_status=$(curl -s -o "$tmp/info" -w '%{http_code}' "http://127.0.0.1:$port/api/save_path_info")
info=$(cat "$tmp/info")
demo="$XDG_CACHE_HOME/haulvane-demo"
check "answers save_path_info" test "$info_status" = 200
check "the demo's save folder is found" \
  bash -c "[[ '$info' == *'\"resolved_exists\":true'* && '$info' == *'$demo/LocalAppData/'* ]]"
# The demo's overlay names every vehicle the shipped manifest lacks: with the
# emptied installed manifest that is every vehicle the demo made.
overlay=$(find "$demo/LocalAppData" -path '*/assets/vehicles/manifest.json' | head -n1)
names_all() {
  [ -n "$overlay" ] && python3 - "$overlay" "$demo/demo-installation.json" <<'PY'
import json, sys
overlay, made = (json.load(open(p)) for p in sys.argv[1:])
sys.exit(len(overlay) != made["vehicles"])
PY
}
check "the demo read the installed manifest" names_all
check "the player's app-data untouched" test ! -e "$LOCALAPPDATA"

kill -s TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"; rc=$?
pid=""
check "exits cleanly on SIGTERM" test "$rc" -eq 0
[ "$failed" -eq 0 ] || { echo "--- program's errors:"; cat "$tmp/serve.err"; }

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
