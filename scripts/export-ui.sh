#!/usr/bin/env bash
# Rebuilds the bundled UI files (presentations, scene graphs, the gameplan) from their readable
# sources with uiexport, so that every binary in content/ui can be reviewed as text. The tests
# check that the committed files are these exports.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BUILD="$ROOT/build/release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target uiexport
EXPORT="$(find "$BUILD" -name uiexport -type f -perm -u+x | head -n 1)"
UI="$ROOT/content/ui"
for source in "$UI"/presentations/*.bgt; do "$EXPORT" presentation "$source" "${source%.bgt}.bgf"; done
for source in "$UI"/presentations/*.sgt; do "$EXPORT" scenegraph "$source" "${source%.sgt}.bsg"; done
for source in "$UI"/core/*.gpt; do "$EXPORT" gameplan "$source" "${source%.gpt}.bgp"; done
echo "[UIExport] content/ui rebuilt"
