#!/usr/bin/env bash
# Times DigestFile (bench_digest_file) against md5sum on the same 1 GiB file held in the page
# cache, in alternating runs, and prints the ratios of the medians, DigestFile / md5sum: 1.0 means
# as fast, 1.05 means 5% slower. DigestFile's times are those of the call itself, taken inside the
# program; md5sum's are its whole run, start-up included (about a millisecond). Wall time is the
# measure; CPU time (user + system) is printed beside it because it suffers less when other work
# shares the machine.
# With "shown" the window is on an X display (a private Xvfb), not offscreen. With
# KORVANE_BENCH_DROP_CACHES=1 (as root) the page cache is emptied before every run of either
# side instead, so both read the file from the disk.
#   bench/run_digest_file_bench.sh [build dir] [runs] [shown]
set -euo pipefail

if [ "${3:-}" = shown ] && [ -z "${KORVANE_BENCH_DISPLAY:-}" ]; then
    KORVANE_BENCH_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
if [ -n "${KORVANE_BENCH_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=xcb; fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}

cmake -S "$root" -B "$build" -G Ninja -DKORVANE_BENCH=ON -DKORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target bench_digest_file >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/1GiB.bin
head -c $((1 << 30)) /dev/urandom >"$file"
# Read it twice so that both programs find every page cached and neither pays for the disk.
cat "$file" >/dev/null
cat "$file" >/dev/null

now() { echo "${EPOCHREALTIME/[.,]/}"; } # microseconds

drop_caches() {
    if [ "${KORVANE_BENCH_DROP_CACHES:-}" = 1 ]; then
        sync
        echo 3 >/proc/sys/vm/drop_caches
    fi
}

# Each prints "wall-microseconds cpu-microseconds" and leaves the digest in $work.
time_md5sum() {
    drop_caches
    local TIMEFORMAT='%3U %3S' start end cpu
    start=$(now)
    cpu=$({ time md5sum "$file" >"$work/md5sum.out"; } 2>&1)
    end=$(now)
    awk -v w=$((end - start)) '{ printf "%d %d\n", w, ($1 + $2) * 1e6 }' <<<"$cpu"
}

time_digest_file() {
    drop_caches
    "$build/bench/bench_digest_file" "$file" >"$work/digest.out" 2>"$work/digest.err" ||
        { cat "$work/digest.err" >&2; exit 1; }
    awk '{ printf "%d %d\n", $2 * 1e6, $3 * 1e6 }' "$work/digest.out"
}

ours_wall=() ours_cpu=() theirs_wall=() theirs_cpu=()
for ((i = 0; i < runs; i++)); do
    # Alternate which one goes first, so a drift in the machine's load does not favour either.
    if ((i % 2 == 0)); then
        read -r tw tc < <(time_md5sum)
        read -r ow oc < <(time_digest_file)
    else
        read -r ow oc < <(time_digest_file)
        read -r tw tc < <(time_md5sum)
    fi
    ours_wall+=("$ow") ours_cpu+=("$oc") theirs_wall+=("$tw") theirs_cpu+=("$tc")
    if [[ $(cut -d' ' -f1 "$work/digest.out") != $(cut -d' ' -f1 "$work/md5sum.out") ]]; then
        echo "digests differ" >&2
        exit 1
    fi
done

median() {
    printf "%s\n" "$@" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "microseconds per run, in the order run:"
printf "  %-18s %s\n" "DigestFile wall" "${ours_wall[*]}" "md5sum wall" "${theirs_wall[*]}" \
    "DigestFile cpu" "${ours_cpu[*]}" "md5sum cpu" "${theirs_cpu[*]}"
awk -v ow="$(median "${ours_wall[@]}")" -v tw="$(median "${theirs_wall[@]}")" \
    -v oc="$(median "${ours_cpu[@]}")" -v tc="$(median "${theirs_cpu[@]}")" 'BEGIN {
    mb = 1073.741824
    printf "median wall: DigestFile %.3f s (%.0f MB/s), md5sum %.3f s (%.0f MB/s)\n", ow / 1e6, mb / (ow / 1e6), tw / 1e6, mb / (tw / 1e6)
    printf "median cpu:  DigestFile %.3f s, md5sum %.3f s\n", oc / 1e6, tc / 1e6
    printf "ratio DigestFile / md5sum: wall %.3f, cpu %.3f\n", ow / tw, oc / tc
}'
