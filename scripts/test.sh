#!/usr/bin/env bash
# Sets up what is missing, then builds and runs the whole suite twice: a normal build, and one
# under AddressSanitizer and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$top/scripts/build.sh" "$top/build-asan" -DKORVANE_SANITIZE=ON
ctest --test-dir "$top/build-asan" --output-on-failure -j2
