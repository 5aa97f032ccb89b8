#!/usr/bin/env bash
# A digest list checked by the window against md5sum -c on the same list, offscreen and shown
# under Xvfb, and the memory of a million checked rows beside a million digested ones.
# The files (10,000 of 4 KiB and 1,000 of 1 MiB, about 1.1 GB, and 1,000 empty ones) are made
# once under FOLDER and kept for later runs, as run_batch_bench.sh makes them.
# With ALGORITHMs named (md5, sha256, sha512, blake2b), lists of each are checked instead, shown
# under Xvfb, one after the other in the same run, against that algorithm's coreutils checker
# (sha256sum -c, ...), with a set of one 1 GiB file beside the two (not for md5, whose sets stay
# as before); the load average is printed before each.
# OLD=<build dir of older code, configured with -DKORVANE_BENCH=ON> adds, for md5, the same
# check by that code's bench_check, alternating with this one ROUNDS times (2 unless set), each
# line marked "this:" or "old:".
#   [REPS=3] [OLD=dir [ROUNDS=2]] bench/run_check_bench.sh [build dir] [folder] [ALGORITHM...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
folder=${2:-${TMPDIR:-/tmp}/korvane-bench}

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_check >/dev/null

[ -n "${OLD:-}" ] && cmake --build "$OLD" -j2 --target bench_check >/dev/null

reps=${REPS:-3}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
shown=("${xvfb[@]}" "$build/bench/bench_check" --shown --folder "$folder")
if [ $# -gt 2 ]; then
    for algorithm in "${@:3}"; do
        huge=1
        [ "$algorithm" = md5 ] && huge=0
        if [ "$algorithm" = md5 ] && [ -n "${OLD:-}" ]; then
            for ((round = 0; round < ${ROUNDS:-2}; ++round)); do
                for side in this old; do
                    bench=$build/bench/bench_check
                    [ $side = old ] && bench=$OLD/bench/bench_check
                    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
                    "${xvfb[@]}" "$bench" --shown --folder "$folder" --reps "$reps" 2>/dev/null |
                        sed "s/^/$side: /"
                done
            done
            continue
        fi
        echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
        "${shown[@]}" --algorithm "$algorithm" --huge "$huge" --reps "$reps" 2>/dev/null
    done
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_check" --folder "$folder" 2>/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/bench_check" --shown --folder "$folder" 2>/dev/null
"$build/bench/bench_check" --memory --folder "$folder" 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
