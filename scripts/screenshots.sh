#!/usr/bin/env bash
# Makes the pictures in docs/ again: starts the program on a display of its own (1024 x 768,
# no window manager, a throw-away home) with a small document and takes screenshots.
#   docs/main-window.png   the main window with the welcome text
#   docs/showing.png       a subtitle shown, the list view below the title
#   docs/billboard.png     the billboard window opened beside the main window, showing it too
#   docs/network.png       the network panel logged into the tests' stand-in server (a wider
#                          screen, so that the whole row of panels fits without scrolling)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${LUMO_PROGRAM:-build/lumoquill}
server=${LUMO_STAND_IN:-build/tests/support/stand_in_server}
[ -x "$program" ] || { echo "Build the program first ($program)." >&2; exit 1; }
[ -x "$server" ] || { echo "Build the stand-in server first ($server)." >&2; exit 1; }
doc=tests/fixtures/screenshots/scene.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

home_with() {  # home_with NAME SETTINGS: a throw-away home whose settings file holds SETTINGS
  local home="$work/$1"
  mkdir -p "$home/.fltk/Brimwell"
  if [ -n "$2" ]; then
    printf '; FLTK preferences file format 1.0\n; vendor: Brimwell\n; application: Lumoquill\n\n%s\n' \
      "$2" >"$home/.fltk/Brimwell/Lumoquill.prefs"
  fi
  echo "$home"
}

shoot() {  # shoot NAME SETTINGS KEYS...: one run of the program, one picture
  local name=$1 home
  home=$(home_with "$name" "$2")
  shift 2
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    HOME="$1" "$2" --no-fullscreen ${4:+"$4"} & pid=$!
    sleep 2
    xdotool mousemove 500 200
    for k in "${@:6}"; do xdotool key "$k"; sleep 0.3; done
    sleep 0.5
    import -window root "$3"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' shoot "$home" "$program" "docs/$name.png" "${DOC:-}" _ "$@"
  echo "docs/$name.png"
}

# The network panel: the stand-in server on the loopback, the program started with its address
# and an account, "Connect" clicked where the panel puts it on this screen, and the picture
# taken once the server counts the login (the script fails otherwise, rather than show a panel
# that never connected).
shoot_network() {
  local home log
  home=$(home_with network "main-window-x:0
main-window-y:0
main-window-width:1600
main-window-height:560
net-panel-visible:1")
  log="$work/server.log"
  mkfifo "$work/server.in"
  "$server" driver:stage-pw:0xF <"$work/server.in" >"$log" &
  local server_pid=$!
  exec 7>"$work/server.in"
  local port=""
  for _ in $(seq 50); do port=$(head -n1 "$log"); [ -n "$port" ] && break; sleep 0.1; done
  [ -n "$port" ] || { echo "the stand-in server did not start" >&2; exit 1; }
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x560x24 -nolisten tcp" bash -c '
    HOME="$1" "$2" --no-fullscreen --server "127.0.0.1:$4" --user driver --password stage-pw \
      --venue "Studio 2" "$5" & pid=$!
    sleep 2
    xdotool mousemove '"$CONNECT_AT"' click 1
    for _ in $(seq 50); do grep -q "logged in: 1" "$6" && break; sleep 0.1; done
    xdotool key Right; sleep 0.3; xdotool key Right
    xdotool mousemove 1500 100
    sleep 1
    import -window root "$3"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' shoot "$home" "$program" docs/network.png "$port" "$doc" "$log"
  exec 7>&-
  wait "$server_pid" 2>/dev/null || true
  grep -q "logged in: 1" "$log" || { echo "the program did not log in; is CONNECT_AT on the button?" >&2; exit 1; }
  echo docs/network.png
}

DOC="" shoot main-window ""
DOC=$doc shoot showing "" Right Right Right Right
DOC=$doc shoot billboard "bb-visible:1
bb-window-x:560
bb-window-y:420
bb-window-width:440
bb-window-height:300" Right Right Right Right
# Where "Connect" lies on the 1600 x 560 screen of the network picture.
CONNECT_AT=${CONNECT_AT:-"716 520"} shoot_network
