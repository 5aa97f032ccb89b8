#!/usr/bin/env bash
# Builds the MD5 benchmark in a release-like build of its own and prints, per buffer size and
# engine (the scalar engine, then each multi-buffer kernel with all its lanes on one core), its
# rate, OpenSSL's rate in the same run, and their ratio (ours / OpenSSL; 1.0 or more means on
# par or faster).
#   bench/run_md5_bench.sh [build dir] [extra benchmark arguments...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_md5 >/dev/null

# Repetitions run in a shuffled order, so a busy moment of the machine does not fall on one side
# only; the medians are compared.
printf "%10s  %-16s  %12s  %12s  %6s\n" "bytes" "engine" "ours MB/s" "OpenSSL MB/s" "ratio"
"$build/bench/bench_md5" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" 2>/dev/null |
    awk -F, '
        $1 ~ /_median"?$/ {
            name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
            n = split(name, part, "/") # MD5/<engine>/<bytes>
            rate[part[n - 1], part[n]] = $6
            sizes[part[n]] = 1
            if (part[n - 1] != "OpenSSL")
                engines[part[n - 1]] = 1
        }
        END {
            for (s in sizes)
                for (e in engines) {
                    k = rate[e, s]; o = rate["OpenSSL", s]
                    if (k != "" && o != "")
                        printf "%10d  %-16s  %12.1f  %12.1f  %6.3f\n", s, e, k / 1e6, o / 1e6, k / o
                }
        }' | sort -k1,1n -k2,2
