#!/usr/bin/env bash
# Builds the test programs that exercise threads (engine base: locks, job pool, loader,
# assets; texts read on many threads; the application's start-up lock step) with ThreadSanitizer into build/tsan and
# runs them. TSan cannot share a build with AddressSanitizer, hence a folder of its own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BUILD="$ROOT/build/tsan"
TARGETS=(zynlib_tests gamelib_tests app_tests)
start=$(date +%s)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TSAN=ON \
    -DVESK_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"
built=$(date +%s)
echo "tsan build: $((built - start)) s"

# halt_on_error: a race is a failure, not a line in a log nobody reads.
# allocator_may_return_null: the allocation-failure tests ask for impossible sizes on purpose.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1 suppressions=$ROOT/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# The programs run directly: ctest would list every other suite of the tree as not built.
status=0
for t in "${TARGETS[@]}"; do
    exe=$(find "$BUILD/tests" -type f -name "$t" -perm -u+x | head -n 1)
    echo "tsan: $t"
    # Death tests misuse locks on purpose to reach the fatal paths, which the address
    # sanitizer build covers; here they would only report the misuse they stage.
    env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --gtest_brief=1 --gtest_filter='-*DeathTest*' "$@" || status=1
done
echo "tsan tests: $(($(date +%s) - built)) s"
exit $status
