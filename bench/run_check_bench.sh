#!/usr/bin/env bash
# A digest list checked by the window against md5sum -c on the same list, offscreen and shown
# under Xvfb, and the memory of a million checked rows beside a million digested ones.
# The files (10,000 of 4 KiB and 1,000 of 1 MiB, about 1.1 GB, and 1,000 empty ones) are made
# once under FOLDER and kept for later runs, as run_batch_bench.sh makes them.
#   bench/run_check_bench.sh [build dir] [folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
folder=${2:-${TMPDIR:-/tmp}/korvane-bench}

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_check >/dev/null

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_check" --folder "$folder" 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_check" --shown --folder "$folder" 2>/dev/null
"$build/bench/bench_check" --memory --folder "$folder" 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
