#!/usr/bin/env bash
# Builds the readers' libFuzzer programs with clang and runs each on a copy of its seed
# corpus. Usage: scripts/fuzz.sh [seconds per target, default 60] [target names...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

SECONDS_EACH="${1:-60}"
shift || true
BUILD="$ROOT/build/fuzz"
CC=clang CXX=clang++ configure_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_FUZZ=ON \
    -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$BUILD"/fuzz/*_fuzz; do targets+=("$(basename "$program")"); done
fi

status=0
for name in "${targets[@]}"; do
    work="$(mktemp -d)"
    cp -r "$ROOT/fuzz/corpus/$name/." "$work/"
    echo "== $name: ${SECONDS_EACH} s"
    if ! (cd "$work" && ASAN_OPTIONS=allocator_may_return_null=1 "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" \
            -rss_limit_mb=4096 -print_final_stats=1 "$work" 2>&1 | tail -n 12); then
        status=1
        echo "== $name FAILED (crash input kept in $work)"
        continue
    fi
    rm -rf "$work"
done
exit $status
