#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and runs it on the bundled content.
# Arguments go to the game. Without a display the game runs under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

BUILD="$ROOT/build/release"
configure_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF

cd "$ROOT/content"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # The game tries Wayland, then X11; under Xvfb only X11 is there. Nobody can close a
    # dialog on the virtual display, so dialogs become log lines.
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/game/startup/vesk" -nodialogs "$@"
fi
exec "$BUILD/game/startup/vesk" "$@"
