#!/usr/bin/env bash
# Fails when a file includes from a layer above its own. The libraries stack as:
# model at the bottom; widgets and net on it; tunnel on net; operator on all of them.
# Tests and benchmarks follow the layer of the folder they test.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
  case "$1" in
    model) echo "model" ;;
    widgets) echo "model widgets" ;;
    net) echo "model net" ;;
    tunnel) echo "model net tunnel" ;;
    operator) echo "model widgets net tunnel operator" ;;
  esac
}

layers="model widgets net tunnel operator"
bad=0
for layer in $layers; do
  ok=" $(allowed "$layer") "
  for dir in "$layer" "tests/$layer"; do
    [ -d "$dir" ] || continue
    while IFS=: read -r file line text; do
      inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
      case " $layers " in *" $inc "*) ;; *) continue ;; esac
      if [[ "$ok" != *" $inc "* ]]; then
        echo "layer violation: $file:$line: $layer includes from $inc: $text"
        bad=1
      fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' --include='*.h' --include='*.cpp' "$dir" || true)
  done
done
# Inside operator/ the folders stack the same way: settings (the settings, the sealed store, the
# command line, the language table, the screens interface) at the bottom; the player on it; the
# controller and the panels on those; the windows, which put them together; the program's entry,
# its loop and its platform layers (app) on top. The panels reach the controller only through the
# part interfaces they serve (control/*_part.h, with the controls plan they carry), never through
# the controller itself. The tests under tests/operator/ may join any of them.
operator_allowed() {
  case "$1" in
    settings) echo "settings" ;;
    player) echo "settings player" ;;
    control) echo "settings player control panels" ;;
    panels) echo "settings player panels" ;;
    windows) echo "settings player control panels windows" ;;
    app) echo "settings player control panels windows app" ;;
    *) echo "" ;;
  esac
}
while IFS=: read -r file line text; do
  from=$(cut -d/ -f2 <<<"$file")
  inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"operator\/([^/"]+)\/([^"]*)".*/\1 \2/' <<<"$text")
  to=${inc%% *}
  header=${inc#* }
  ok=" $(operator_allowed "$from") "
  if [[ "$ok" == *" $to "* ]]; then continue; fi
  if [ "$from" = panels ] && [ "$to" = control ] &&
    [[ "$header" == *_part.h || "$header" == controls_plan.h ]]; then
    continue
  fi
  echo "layer violation: $file:$line: operator/$from includes from operator/$to: $text"
  bad=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"operator/[^/"]+/' --include='*.h' --include='*.cpp' operator || true)
[ "$bad" -eq 0 ] || { echo "includes cross a layer upward (see above)"; exit 1; }
echo "layers: ok"
