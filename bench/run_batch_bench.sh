#!/usr/bin/env bash
# The drop path and the checklist at scale, offscreen and with the window shown under Xvfb,
# and how soon the window answers a click while a large file is read.
# The files (10,000 of 4 KiB and 1,000 of 1 MiB, about 1.1 GB) are made once under FOLDER
# and kept for later runs.
#   bench/run_batch_bench.sh [build dir] [folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
folder=${2:-${TMPDIR:-/tmp}/korvane-bench}

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_batches bench_checklist bench_latency >/dev/null

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_batches" --folder "$folder" 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_batches" --shown --folder "$folder" 2>/dev/null
"$build/bench/bench_checklist" 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_checklist" --shown 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_latency" 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
