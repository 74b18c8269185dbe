#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and runs it on the bundled content.
# Arguments go to the game. Without a display the game runs under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

BUILD="$ROOT/build/release"
configure_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF

cd "$ROOT/content"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$BUILD/vesk" "$@"
fi

# Xvfb runs in a session of its own: Ctrl-C in the terminal reaches the game, which stops
# cleanly on it, but not the display, which would otherwise vanish under the running game.
# It goes once the game has ended.
display_file="$(mktemp)"
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
stop_xvfb() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$display_file"
}
trap stop_xvfb EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not open a display" >&2; exit 1; }

# The game tries Wayland, then X11; under Xvfb only X11 is there. Nobody can close a dialog
# on the virtual display, so dialogs become log lines.
status=0
DISPLAY=":$(head -n 1 "$display_file")" "$BUILD/vesk" -nodialogs "$@" || status=$?
exit $status
