#!/usr/bin/env bash
# The batches and the check of an MD5 list, shown under Xvfb, against md5sum and md5sum -c in
# the same run, with the lanes (the widest kernel this CPU runs) and with the scalar engine
# forced (KORVANE_MD5=scalar), alternating ROUNDS times (2 unless set): 10,000 files of 4 KiB,
# 1,000 of 1 MiB, 600 from 1 KiB to 4 MiB in a random order, and one of 1 GiB. The files are
# made once under FOLDER (tmpfs is best: /dev/shm) and kept for later runs. Each line is marked
# "lanes:" or "scalar:"; the load average is printed before each run.
#   [REPS=3] [ROUNDS=2] bench/run_lane_bench.sh [build dir] [folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
folder=${2:-/dev/shm/korvane-bench}

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_batches bench_check >/dev/null

xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
sets=(--reps "${REPS:-3}" --mixed 600 --huge 1)
for ((round = 0; round < ${ROUNDS:-2}; ++round)); do
    for side in lanes scalar; do
        forced=()
        [ $side = scalar ] && forced=(KORVANE_MD5=scalar)
        for bench in bench_batches bench_check; do
            echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
            env "${forced[@]}" "${xvfb[@]}" "$build/bench/$bench" --shown --folder "$folder" \
                "${sets[@]}" 2>/dev/null | grep -v "batch / bare loop\|window's thread" | sed "s/^/$side: /"
        done
    done
done
