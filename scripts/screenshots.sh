#!/usr/bin/env bash
# Makes the pictures in docs/ again: starts the program on a display of its own (1024 x 768,
# no window manager, a throw-away home) with a small document and takes screenshots.
#   docs/main-window.png   the main window with the welcome text
#   docs/showing.png       the second subtitle shown, the list view below the title
#   docs/billboard.png     the billboard window opened beside the main window
set -euo pipefail
cd "$(dirname "$0")/.."
program=${LUMO_PROGRAM:-build/lumoquill}
[ -x "$program" ] || { echo "Build the program first ($program)." >&2; exit 1; }
doc=tests/fixtures/screenshots/scene.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() {  # shoot NAME SETTINGS KEYS...: one run of the program, one picture
  local name=$1 settings=$2
  shift 2
  local home="$work/$name"
  mkdir -p "$home/.fltk/Brimwell"
  if [ -n "$settings" ]; then
    printf '; FLTK preferences file format 1.0\n; vendor: Brimwell\n; application: Lumoquill\n\n%s\n' \
      "$settings" >"$home/.fltk/Brimwell/Lumoquill.prefs"
  fi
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

DOC="" shoot main-window ""
DOC=$doc shoot showing "" Right Right Right
DOC=$doc shoot billboard "bb-visible:1
bb-window-x:560
bb-window-y:420
bb-window-width:440
bb-window-height:300" Right
