#!/usr/bin/env bash
# Measures what checking a file costs beyond decoding it.
#
#   bench/check_speed.sh [BUILD_FOLDER]      (default: build-bench; ROUNDS=7)
#
# Makes its own WavPack files in a temporary folder, then times, side by side
# and alternating over the rounds, for each file:
#   sonaudit FILE            the check
#   decode_only FILE         the same decode with nothing done to the samples
#   wvunpack -q -v -m FILE   the library's own verifier
# and prints the median wall time of each with the ratios against their
# targets, then the MD5 throughput against OpenSSL's. The median CPU time
# (user + system) ratios are printed beside them: on a busy machine they move
# less than wall time does.
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
rounds="${ROUNDS:-7}"

"$root/scripts/install-deps.sh" >&2

echo "== Building (Release) in $build" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONAUDIT_BENCH=ON -DSONAUDIT_TESTS=OFF >/dev/null
cmake --build "$build" --target sonaudit decode_only bench_wav md5_bench -j2 >/dev/null

sonaudit="$build/sonaudit"
decodeOnly="$build/bench/decode_only"
benchWav="$build/bench/bench_wav"
md5Bench="$build/bench/md5_bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Each start registers the folder menu command: keep it out of the user's home.
export XDG_DATA_HOME="$work/data"

# name, seconds, channels, bits
inputs=(
  "stereo-16bit-5min 300 2 16"
  "stereo-24bit-2min 120 2 24"
  "6ch-16bit-2min 120 6 16"
)

echo "== Making the inputs in $work" >&2
files=()
for input in "${inputs[@]}"; do
  read -r name seconds channels bits <<<"$input"
  "$benchWav" "$work/$name.wav" "$seconds" "$channels" "$bits"
  wavpack -q -m -y "$work/$name.wav" -o "$work/$name.wv"
  rm "$work/$name.wav"
  files+=("$work/$name.wv")
done

# Every command must succeed on every file before anything is timed: a fast
# failure would look like a fast check. This also warms the page cache.
for file in "${files[@]}"; do
  verdict="$("$sonaudit" "$file" </dev/null)" || true
  if [[ "$verdict" != *"File checks out"* ]]; then
    echo "sonaudit does not pass $file" >&2
    exit 1
  fi
  "$decodeOnly" "$file" >/dev/null
  wvunpack -q -v -m "$file" >/dev/null 2>&1 </dev/null
done

commands=(sonaudit decode_only wvunpack)

RunCommand() {  # which file
  case "$1" in
    sonaudit) "$sonaudit" "$2" </dev/null >/dev/null ;;
    decode_only) "$decodeOnly" "$2" </dev/null >/dev/null ;;
    wvunpack) wvunpack -q -v -m "$2" </dev/null >/dev/null 2>&1 ;;
  esac
}

Median() {  # reads one number a line
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

TIMEFORMAT='%3R %3U %3S'
loadBefore="$(cut -d' ' -f1 /proc/loadavg)"
echo "== Timing: $rounds rounds" >&2
for file in "${files[@]}"; do
  for round in $(seq 0 $((rounds - 1))); do
    # Each round starts with a different command, so none always runs first.
    for i in 0 1 2; do
      command="${commands[$(((round + i) % 3))]}"
      { time RunCommand "$command" "$file"; } 2>>"$work/$(basename "$file").$command"
    done
  done
done

loadAfter="$(cut -d' ' -f1 /proc/loadavg)"

WallMedian() { awk '{ print $1 }' "$1" | Median; }
CpuMedian() { awk '{ print $2 + $3 }' "$1" | Median; }

echo
echo "Check speed: median of $rounds alternating rounds, $(date -u +%Y-%m-%d), $(nproc) cores," \
  "load average $loadBefore before, $loadAfter after"
printf '%-18s %9s %11s %9s   %-18s %-18s   %s\n' "" sonaudit decode_only wvunpack \
  "sonaudit/decode" "sonaudit/wvunpack" "CPU-time ratios"
printf '%-18s %9s %11s %9s   %-18s %-18s   %-8s %-8s\n' file "wall (s)" "wall (s)" "wall (s)" \
  "(target <= 1.12)" "(target <= 1.0)" "s/decode" "s/wvunp"
for file in "${files[@]}"; do
  base="$(basename "$file")"
  awk -v name="${base%.wv}" \
    -v s="$(WallMedian "$work/$base.sonaudit")" -v d="$(WallMedian "$work/$base.decode_only")" \
    -v w="$(WallMedian "$work/$base.wvunpack")" -v cs="$(CpuMedian "$work/$base.sonaudit")" \
    -v cd="$(CpuMedian "$work/$base.decode_only")" -v cw="$(CpuMedian "$work/$base.wvunpack")" 'BEGIN {
    rd = s / d; rw = s / w
    printf "%-18s %9.3f %11.3f %9.3f   %6.3f %-11s %6.3f %-11s   %-8.3f %-8.3f\n", name, s, d, w,
           rd, (rd <= 1.12 ? "ok" : "MISSED"), rw, (rw <= 1.0 ? "ok" : "MISSED"), cs / cd, cs / cw
  }'
done

echo
echo "MD5 throughput, median of 5 repetitions (target Md5Context/OpenSSL >= 0.9)"
"$md5Bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/md5.csv"
# CSV columns: name, iterations, real_time, cpu_time, time_unit, bytes_per_second, ...
awk -F, '
  /^"BM_Md5Context_median"/ { ours = $6 }
  /^"BM_OpenSslMd5_median"/ { theirs = $6 }
  END {
    ratio = ours / theirs
    printf "Md5Context %.0f MB/s, OpenSSL %.0f MB/s, ratio %.3f %s\n", ours / 1e6, theirs / 1e6,
           ratio, (ratio >= 0.9 ? "ok" : "MISSED")
  }' "$work/md5.csv"

# Peak memory of a check: the same for a short and a long file, since one
# sample buffer serves the whole run and nothing is kept per chunk.
echo
echo "Peak memory of a check (/usr/bin/time, KiB): constant in the file's length"
for file in "${files[@]}"; do
  length="$(wvunpack -s "$file" 2>/dev/null | sed -n 's/^duration: *//p' | head -1)"
  printf '%-18s %8s KiB   (%s)\n' "$(basename "${file%.wv}")" \
    "$(/usr/bin/time -f '%M' "$sonaudit" "$file" 2>&1 >/dev/null </dev/null | tail -1)" "$length"
done
