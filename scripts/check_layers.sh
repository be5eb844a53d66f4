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
[ "$bad" -eq 0 ] || { echo "includes cross a layer upward (see above)"; exit 1; }
echo "layers: ok"
