#!/usr/bin/env bash
# The desktop window as a player meets it, on a virtual screen: it shows the page,
# the page's bridge opens the dialogs (answered from a script) and gets their paths,
# links to other sites go to the default web browser, and closing the window or a
# signal ends the program with status 0. With a display that cannot be opened the
# program opens the default web browser instead and keeps serving.
#
#   window_test.sh EXE BUILD_DIR   (the screenshot goes to BUILD_DIR/window-screens/)
set -u
exe="$1"
build="${2:-$(dirname "$exe")}"
here="$(cd "$(dirname "$0")" && pwd)"
title="Haulvane Editor Suite BETA"

passed=0 failed=0
check() {  # name, condition...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

wait_for() {  # tries (tenths of a second), condition...
  local tries="$1"; shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Waits (bounded) for process $1 to end and sets $status to its exit status, or
# to "running" (and kills it) when it does not end.
wait_exit() {
  if wait_for 150 bash -c "! kill -0 $1 2>/dev/null"; then
    wait "$1"; status=$?
  else
    status=running; kill -9 "$1"; wait "$1" 2>/dev/null
  fi
}

# The program with a fake default browser that records the addresses it is given.
start_editor() {  # stdout file, stderr file, [env arguments...]
  local out="$1" err="$2"; shift 2
  # Emptied here, not by the background job's redirection, so that a wait for a line
  # never finds the one a previous run left.
  : >"$out"; : >"$err"
  env "$@" PATH="$tmp/bin:$PATH" "$exe" --port 0 >"$out" 2>"$err" &
  pid=$!
}

served_port() { sed -n 's|^Serving on http://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$1" | head -n1; }

# xdotool's search gives up on an X error, which it meets when a window it is
# looking at goes away meanwhile (a dialog or a popup coming and going), so one
# empty answer proves nothing: look again until the time is up.
find_window() {  # name pattern, seconds; prints the first visible match
  local deadline=$((SECONDS + $2)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Gone when two searches a moment apart both find nothing.
window_gone() {  # name pattern
  local again
  for again in 1 2; do
    [ -z "$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] || return 1
    sleep 0.3
  done
}

on_screen() {
  # Everything below runs inside the virtual screen's session.
  start_editor "$tmp/bridge.out" "$tmp/bridge.err" HAULVANE_TEST_DIALOG="$tmp/answers.json" \
    HAULVANE_TEST_SCRIPT="$(cat "$tmp/page_script.js")"
  wait_for 600 grep -q '^TEST-\(RESULT\|ERROR\) ' "$tmp/bridge.out"
  check "the page script ran in the window" grep -q '^TEST-RESULT ' "$tmp/bridge.out"
  [ -s "$tmp/bridge.err" ] && sed 's/^/  stderr: /' "$tmp/bridge.err" | head -n 20

  # The dialogs and their answers, checked against what the page was given.
  local port; port=$(served_port "$tmp/bridge.out")
  while read -r line; do
    case "$line" in
      ok\ *) passed=$((passed + 1)) ;;
      *) failed=$((failed + 1)); echo "FAILED: $line" ;;
    esac
  done < <(python3 "$tmp/check_bridge.py" "$tmp/bridge.out" "$port" "$tmp/answers.json")
  check "a link to another site went to the default web browser" \
    wait_for 100 grep -qx 'http://example.invalid/guide' "$tmp/xdg-open.log"
  check "nothing else was handed to the web browser" \
    bash -c "[ \"\$(grep -vc '^http://example.invalid/guide$' '$tmp/xdg-open.log')\" = 0 ]"

  # What is on the screen: the window, its title and size, and a page that is not blank.
  local id
  id=$(find_window "^$title\$" 30)
  check "a visible window titled '$title'" test -n "$id"
  if [ -n "$id" ]; then
    check "the window's title property" \
      bash -c "xprop -id $id _NET_WM_NAME | grep -qF '= \"$title\"'"
    check "initial size 1200x800" \
      bash -c "xdotool getwindowgeometry $id | grep -q 'Geometry: 1200x800'"
    check "minimum size 960x640" \
      bash -c "xprop -id $id WM_NORMAL_HINTS | grep -q 'minimum size: 960 by 640'"
  fi
  sleep 1  # let the last frame reach the screen
  import -window root "$shots/window.png"
  local deviation colours
  deviation=$(convert "$shots/window.png" -format '%[fx:standard_deviation]' info: 2>/dev/null)
  colours=$(convert "$shots/window.png" -format '%k' info: 2>/dev/null)
  echo "screenshot: $shots/window.png (deviation ${deviation:-?}, ${colours:-?} colours)"
  check "the screenshot is not blank" \
    python3 -c "import sys; sys.exit(0 if float('${deviation:-0}') > 0.1 and int('${colours:-0}') > 200 else 1)"

  # Closing the window as a window manager does (WM_DELETE_WINDOW) ends the program.
  if [ -n "$id" ]; then python3 "$tmp/close_window.py" "$id"; fi
  wait_exit "$pid"
  check "closing the window ends the program with 0 (status $status)" test "$status" = 0

  # The real dialogs, without the test hook, driven from the keyboard: a typed path
  # is chosen in the file dialog, Escape cancels the folder dialog.
  local real="$HOME/Real Pack.PAK"
  : >"$real"
  start_editor "$tmp/real.out" "$tmp/real.err" HAULVANE_TEST_SCRIPT='
    const b = window.haulvaneBridge;
    return { file: await b.open_file_dialog(["Mod files (*.zip;*.pak)"]),
             folder: await b.open_folder_dialog() };'
  local main_id
  main_id=$(find_window "^$title\$" 60)
  id=$(find_window '^Open a file$' 60)
  check "the file dialog opens" test -n "$id"
  check "the window is there beside its dialog" test -n "$main_id"
  if [ -n "$id" ] && [ -n "$main_id" ]; then
    check "the file dialog belongs to the window" \
      bash -c "xprop -id $id WM_TRANSIENT_FOR | grep -qx 'WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$main_id")'"
    # On a busy machine a key can reach the dialog before it has focus, so the
    # path is typed again (replacing what the entry holds) while the dialog stays.
    for _ in 1 2 3; do
      xdotool windowfocus --sync "$id" key ctrl+l ctrl+a
      xdotool type --delay 20 "$real"
      sleep 0.5  # the location entry completes as it is typed
      xdotool key Return
      wait_for 30 window_gone '^Open a file$' && break
    done
  fi
  id=$(find_window '^Select a folder$' 30)
  check "the folder dialog opens" test -n "$id"
  if [ -z "$id" ]; then  # what the screen and the program showed instead
    import -window root "$shots/no-folder-dialog.png"
    echo "  windows: $(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')"
    sed 's/^/  out: /' "$tmp/real.out" | head -n 5
    sed 's/^/  err: /' "$tmp/real.err" | head -n 20
  fi
  if [ -n "$id" ]; then
    for _ in 1 2 3; do
      xdotool windowfocus --sync "$id" key Escape
      wait_for 30 window_gone '^Select a folder$' && break
    done
  fi
  wait_for 300 grep -q '^TEST-\(RESULT\|ERROR\) ' "$tmp/real.out"
  check "the real dialogs answer the typed path, then null" \
    python3 -c "import json,sys; r=[l for l in open(sys.argv[1]).read().split('\n') if l.startswith('TEST-RESULT ')]; sys.exit(0 if r and json.loads(r[0][12:])=={'file':[sys.argv[2]],'folder':None} else 1)" \
    "$tmp/real.out" "$real"
  kill -s TERM "$pid"
  wait_exit "$pid"

  # A signal while the window is open ends the program cleanly too.
  for sig in TERM INT; do
    start_editor "$tmp/sig.out" "$tmp/sig.err"
    id=$(find_window "^$title\$" 60)
    check "window open before SIG$sig" test -n "$id"
    port=$(served_port "$tmp/sig.out")
    check "serves while the window is open ($sig)" \
      bash -c "curl -sf http://127.0.0.1:$port/api/app_paths | grep -q app_data_dir"
    kill -s "$sig" "$pid"
    wait_exit "$pid"
    check "SIG$sig with the window open ends the program with 0 (status $status)" test "$status" = 0

    # ... and one that comes as soon as the service is up, before the window.
    start_editor "$tmp/sig.out" "$tmp/sig.err"
    wait_for 100 grep -q '^Serving on ' "$tmp/sig.out"
    kill -s "$sig" "$pid"
    wait_exit "$pid"
    check "SIG$sig at start-up ends the program with 0 (status $status)" test "$status" = 0
  done
}

if [ "${1:-}" = "--on-screen" ]; then
  exe="$2" build="$3" tmp="$4" shots="$5"
  export GSETTINGS_BACKEND=memory  # the file chooser keeps its settings; no session bus here
  on_screen
  echo "$passed $failed" >"$tmp/on-screen.counts"
  exit 0
fi

for tool in xvfb-run import convert xdotool xprop python3 curl; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAILED: $tool is missing (scripts/install-deps.sh installs it)"
    exit 1
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" LOCALAPPDATA="$tmp/local"
mkdir -p "$HOME" "$LOCALAPPDATA" "$tmp/bin"
shots="$build/window-screens"
mkdir -p "$shots"
cat >"$tmp/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$tmp/xdg-open.log"
EOF
chmod +x "$tmp/bin/xdg-open"
: >"$tmp/xdg-open.log"

# With a display that cannot be opened the page opens in the default web browser,
# with a note saying so, and the service keeps serving. (No display at all is a
# launcher case.)
for display in ":97"; do
  : >"$tmp/xdg-open.log"
  start_editor "$tmp/fb.out" "$tmp/fb.err" -u WAYLAND_DISPLAY DISPLAY="$display"
  wait_for 100 test -s "$tmp/xdg-open.log"
  port=$(served_port "$tmp/fb.out")
  what="display $display"
  check "without a window the address goes to the web browser ($what)" \
    grep -qx "http://127.0.0.1:$port" "$tmp/xdg-open.log"
  check "one line says why there is no window ($what)" \
    bash -c "[ \$(grep -c 'no window' '$tmp/fb.err') = 1 ] && grep -qF 'http://127.0.0.1:$port' '$tmp/fb.err'"
  check "keeps serving ($what)" \
    bash -c "curl -sf http://127.0.0.1:$port/api/app_paths | grep -q app_data_dir"
  kill -s TERM "$pid"
  wait_exit "$pid"
  check "SIGTERM ends the fallback with 0 ($what, status $status)" test "$status" = 0
done
: >"$tmp/xdg-open.log"

# The bridge run: the page script calls the dialogs in this order and each call
# takes the next answer. The odd path checks that no file name can break the script.
python3 - "$tmp/answers.json" <<'EOF'
import json, sys
odd = '/tmp/odd dir/"quoted" \\back\\slash\' $(x) `y`\n</script>\u2028é😀.json'
answers = [["/home/p/first.json"], ["/home/p/mods/pack.pak"], None, ["/home/p/saves"],
           [odd], None, ["/home/p/from-module"]]
json.dump(answers, open(sys.argv[1], "w"))
EOF
cat >"$tmp/page_script.js" <<'EOF'
  const b = window.haulvaneBridge;
  const out = { title: document.title, href: location.href };
  out.brand = document.querySelector(".brand-name")?.textContent;
  out.noFilters = await b.open_file_dialog();
  out.modFilters = await b.open_file_dialog(["Mod files (*.zip;*.pak)"]);
  out.cancelled = await b.open_file_dialog();
  out.folder = await b.open_folder_dialog();
  out.odd = await b.open_file_dialog([]);
  out.folderCancelled = await b.open_folder_dialog();
  const page = await import("/assets/js/bridge.js");
  out.pageHasBridge = page.hasBridge();
  out.pageFolder = await page.pickFolder();
  // Leaving our own pages must not happen inside the window.
  const a = document.createElement("a");
  a.href = "http://example.invalid/guide";
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => { location.href = "file:///etc/hostname"; }, 0);
  await new Promise((r) => setTimeout(r, 1500));
  out.afterLeaving = location.href;
  for (let i = 0; i < 100 && !document.querySelector("#nav-list li"); i++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  out.navItems = document.querySelectorAll("#nav-list li").length;
  return out;
EOF

cat >"$tmp/check_bridge.py" <<'EOF'
# Prints "ok NAME" or "NAME: what was wrong" for each expectation.
import json, sys
out, port, answers = open(sys.argv[1], encoding="utf-8").read().split("\n"), sys.argv[2], json.load(open(sys.argv[3], encoding="utf-8"))
dialogs = [json.loads(l[len("TEST-DIALOG "):]) for l in out if l.startswith("TEST-DIALOG ")]
results = [json.loads(l[len("TEST-RESULT "):]) for l in out if l.startswith("TEST-RESULT ")]
r = results[0] if results else {}

def expect(name, got, want):
    print(f"ok {name}" if got == want else f"{name}: got {got!r}, expected {want!r}")

json_all = [{"name": "JSON files (*.json)", "patterns": ["*.[jJ][sS][oO][nN]"]},
            {"name": "All files (*.*)", "patterns": ["*"]}]
mods = [{"name": "Mod files (*.zip;*.pak)", "patterns": ["*.[zZ][iI][pP]", "*.[pP][aA][kK]"]}]
expect("page shown at the bare address", r.get("href", "").split("#")[0], f"http://127.0.0.1:{port}/")
expect("page title", r.get("title"), "Haulvane Editor Suite BETA")
expect("page brand", r.get("brand"), "Haulvane Editor Suite")
expect("the page's navigation is built", r.get("navItems", 0) > 0, True)
expect("one dialog per call, in order",
       [d["kind"] for d in dialogs], ["file", "file", "file", "folder", "file", "folder", "folder"])
for i, d in enumerate(dialogs):
    expect(f"dialog {i + 1} is owned by the window and modal", (d["transient_for_window"], d["modal"]), (True, True))
    expect(f"dialog {i + 1} picks one entry", d["select_multiple"], False)
if len(dialogs) == 7:
    expect("no filters: JSON files, then All files", dialogs[0]["filters"], json_all)
    expect("no filters: JSON files selected", dialogs[0]["current_filter"], "JSON files (*.json)")
    expect("given filters: only those", dialogs[1]["filters"], mods)
    expect("given filters: the first selected", dialogs[1]["current_filter"], mods[0]["name"])
    expect("an empty filter list: the defaults", dialogs[4]["filters"], json_all)
    expect("a folder dialog has no filters", dialogs[3]["filters"], [])
expect("file dialog answers the chosen path", r.get("noFilters"), answers[0])
expect("file dialog with filters answers the chosen path", r.get("modFilters"), answers[1])
expect("a cancelled file dialog answers null", "cancelled" in r and r["cancelled"] is None, True)
expect("folder dialog answers one folder", r.get("folder"), answers[3])
expect("an odd path comes back unchanged", r.get("odd"), answers[4])
expect("a cancelled folder dialog answers null", "folderCancelled" in r and r["folderCancelled"] is None, True)
expect("the page's bridge module sees the bridge", r.get("pageHasBridge"), True)
expect("the page's bridge module gets the folder", r.get("pageFolder"), answers[6])
expect("the window stays on our page", r.get("afterLeaving", "").split("#")[0], f"http://127.0.0.1:{port}/")
EOF

cat >"$tmp/close_window.py" <<'EOF'
# Asks window argv[1] to close the way a window manager's close button does.
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XFlush(d)
x.XCloseDisplay(d)
EOF

xvfb-run -a -s "-screen 0 1280x800x24" bash "$here/window_test.sh" --on-screen "$exe" "$build" "$tmp" "$shots"
if [ -s "$tmp/on-screen.counts" ]; then
  read -r p f <"$tmp/on-screen.counts"
  passed=$((passed + p)) failed=$((failed + f))
else
  failed=$((failed + 1)); echo "FAILED: the virtual screen session did not run"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
