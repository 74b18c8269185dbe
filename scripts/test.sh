#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test with ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

BUILD="$ROOT/build/sanitize"
start=$(date +%s)
configure_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=ON -DVESK_BUILD_TESTS=ON
built=$(date +%s)
echo "build: $((built - start)) s"

# Tests never need a display; message boxes must fail fast rather than wait for a click.
env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@"
echo "tests: $(($(date +%s) - built)) s"
