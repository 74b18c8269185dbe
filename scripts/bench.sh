#!/usr/bin/env bash
# Builds every benchmark (release, no sanitizer) and runs them, one table per program.
# Arguments go to every benchmark (for example --benchmark_filter=...).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$ROOT/scripts/install-deps.sh"

BUILD="$ROOT/build/bench"
configure_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=ON

for program in $(find "$BUILD/bench" -type f -name '*_bench' -perm -u+x | sort); do
    echo "== ${program#"$BUILD/bench/"}"
    "$program" --benchmark_counters_tabular=true "$@"
done
