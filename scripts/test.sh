#!/usr/bin/env bash
# Sets up what is missing, checks the formatting, then builds and runs the whole suite twice: a
# normal build, and one under AddressSanitizer and UBSan. Two more builds keep the tree clean
# for packagers, and are compile checks: GCC at Release (-O3) with the tests built, not run, and
# Clang at Release, the program alone, without any test package. Every build here turns
# warnings into errors.
#
# --quick: the edit-build-test loop. The normal build only, and every test but the e2e, slow and
# packaging ones (ctest labels); no other builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build() { "$top/scripts/build.sh" "$@" -DKORVANE_WERROR=ON; }

if [[ ${1:-} == --quick ]]; then
  build "$top/build" -DKORVANE_BENCH=ON
  ctest --test-dir "$top/build" --output-on-failure -j2 -LE 'e2e|slow|packaging'
  exit
fi

"$top/scripts/check-format.sh"

build "$top/build" -DKORVANE_BENCH=ON
ctest --test-dir "$top/build" --output-on-failure -j2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build "$top/build-asan" -DKORVANE_SANITIZE=ON
ctest --test-dir "$top/build-asan" --output-on-failure -j2

build "$top/build-release" -DCMAKE_BUILD_TYPE=Release
build "$top/build-clang" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++
