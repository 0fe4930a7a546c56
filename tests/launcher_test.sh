#!/usr/bin/env bash
# The launcher as a player's shell sees it: flags, the address line, stopping.
set -u
exe="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" LOCALAPPDATA="$tmp/local"
passed=0 failed=0
check() {  # name, condition...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}
start() {  # tries, output file, error file, command...; sets $pid, $line and $port
  local tries="$1" out="$2" err="$3"; shift 3
  : >"$out"  # emptied first: a wait must not find the previous run's line
  "$@" >"$out" 2>"$err" &
  pid=$!
  for _ in $(seq "$tries"); do grep -q '^Serving on ' "$out" && break; sleep 0.1; done
  line=$(head -n1 "$out")
  port=${line##*:}
}

# Bad flags are refused with a message and status 2.
for args in "--port" "--port abc" "--port 70000" "--bogus"; do
  out=$("$exe" --no-window $args 2>&1); rc=$?
  check "refuses $args" test "$rc" -eq 2 -a -n "$out"
done

# Serves on the port it announces, then stops on SIGTERM and on SIGINT.
for sig in TERM INT; do
  start 50 "$tmp/out" "$tmp/err" "$exe" --no-window --port 0
  check "announces its address ($sig)" bash -c "[[ '$line' =~ ^Serving\ on\ http://127\.0\.0\.1:[0-9]+$ ]]"
  body=$(curl -s "http://127.0.0.1:$port/api/app_paths")
  check "answers on the announced port" bash -c "[[ '$body' == *app_data_dir* ]]"
  kill -s "$sig" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid"; rc=$?
  check "exits cleanly on SIG$sig" test "$rc" -eq 0
done

# Without a display (or in a build without a window) the page goes to the default
# web browser, a line says why, and the service keeps serving until a signal.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$tmp" >"$tmp/bin/xdg-open"
chmod +x "$tmp/bin/xdg-open"
start 100 "$tmp/out" "$tmp/err" env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" "$exe" --port 0
for _ in $(seq 100); do [ -s "$tmp/opened" ] && break; sleep 0.1; done
check "opens its address in the web browser without a display" grep -qx "http://127.0.0.1:$port" "$tmp/opened"
check "says why there is no window" grep -q "no window" "$tmp/err"
body=$(curl -s "http://127.0.0.1:$port/api/app_paths")
check "keeps serving without a window" bash -c "[[ '$body' == *app_data_dir* ]]"
kill -s TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"; rc=$?
check "exits cleanly on SIGTERM without a window" test "$rc" -eq 0

# A fixed port that is taken is reported, not ignored.
start 50 "$tmp/out1" /dev/null "$exe" --no-window --port 0
out=$("$exe" --no-window --port "$port" 2>&1); rc=$?
check "reports a taken port" test "$rc" -eq 1 -a -n "$out"
kill "$pid"; wait "$pid" 2>/dev/null

# --demo makes the demo installation once under XDG_CACHE_HOME, finds its save
# folder and pak there, keeps the editor's app-data inside it and leaves the
# player's LOCALAPPDATA alone; a second run keeps it, --demo-reset makes it again.
demo_run() {  # flags...; sets $port and $pid
  start 300 "$tmp/out" "$tmp/err" env XDG_CACHE_HOME="$tmp/cache" LOCALAPPDATA="$tmp/player" \
    "$exe" --no-window --port 0 "$@"
}
demo_stop() { kill "$pid"; wait "$pid" 2>/dev/null; }
demo="$tmp/cache/haulvane-demo"
demo_pak="$demo/Game/root/paks/client/default/default_other.pak"
demo_run --demo
info=$(curl -s "http://127.0.0.1:$port/api/save_path_info")
check "demo: save folder found in the demo" bash -c "[[ '$info' == *'\"resolved_exists\":true'* && '$info' == *'$demo/LocalAppData/'* ]]"
nslots=$(curl -s "http://127.0.0.1:$port/api/slots" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["slots"]))')
check "demo: two save slots" test "$nslots" = 2
paths=$(curl -s "http://127.0.0.1:$port/api/app_paths")
check "demo: app-data inside the demo" bash -c "[[ '$paths' == *'$demo/LocalAppData/'* ]]"
check "demo: pak path remembered" grep -q "default_other.pak" "$demo"/LocalAppData/*/*/config/settings.json
check "demo: the player's app-data untouched" test ! -e "$tmp/player"
demo_stop
touch -d '2001-01-01' "$demo_pak"
demo_run --demo
check "demo: kept on the next run" test "$(stat -c %Y "$demo_pak")" -eq "$(date -d 2001-01-01 +%s)"
demo_stop
demo_run --demo-reset
check "demo: made again on --demo-reset" test "$(stat -c %Y "$demo_pak")" -gt "$(date -d 2001-01-01 +%s)"
check "demo: serves after a reset" grep -q '^Serving on ' "$tmp/out"
demo_stop

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
