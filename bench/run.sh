#!/usr/bin/env bash
# The benchmark: what a check costs beyond decoding, against the library's own
# verifier, with our static libwavpack against Debian's shared one, our MD5
# against OpenSSL's, the search against find(1), a run on every core against
# one job and against GNU parallel running the library's verifier, and the
# peak memory of a run. Prints one table; every ratio in it is measured in
# this run, side by side, alternating the commands over the rounds (median).
# As root, it also times the run on every core from a cold page cache.
#
#   bench/run.sh [BUILD_FOLDER]      (default: build-bench; ROUNDS=7)
#
# Builds what it needs (Release), makes its inputs in a temporary folder and
# removes them afterwards. Run it on a quiet machine: the check lowers its own
# scheduling priority, so on a busy one it is the first to wait.
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
rounds="${ROUNDS:-7}"

"$root/scripts/install-deps.sh" >&2

"$root/scripts/build-wavpack.sh" linux >&2
echo "== Building (Release) in $build, and against Debian's shared libwavpack in $build-system" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONAUDIT_BENCH=ON -DSONAUDIT_TESTS=OFF \
  -DWAVPACK_ROOT="$root/build-deps/wavpack-linux" >/dev/null
cmake --build "$build" --target sonaudit decode_only bench_wav md5_bench finder_only -j2 >/dev/null
cmake -S "$root" -B "$build-system" -DCMAKE_BUILD_TYPE=Release -DSONAUDIT_TESTS=OFF -DSONAUDIT_SYSTEM_WAVPACK=ON >/dev/null
cmake --build "$build-system" --target sonaudit -j2 >/dev/null

sonaudit="$build/sonaudit"
sonauditSystem="$build-system/sonaudit"
decodeOnly="$build/bench/decode_only"
finder="$build/bench/finder_only"

work="$(mktemp -d)"
trap 'if mountpoint -q "$work/spinning-mount"; then fusermount3 -u "$work/spinning-mount"; fi; rm -rf "$work"' EXIT
# Every benchmarked run gets a scratch home and no display: each start
# registers the folder-menu entries (Dolphin's, Caja's, Thunar's, ...) in
# the home, which must not be rewritten to point at this build nor timed,
# and a report must never be opened in an editor on the user's desktop.
mkdir -p "$work/home"
export HOME="$work/home"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
export XDG_CONFIG_DIRS="$work/home/system-config"
unset DISPLAY WAYLAND_DISPLAY
# GNU parallel keeps its own files in the scratch folder too.
export PARALLEL_HOME="$work/parallel"

# ---- Inputs -------------------------------------------------------------
# name, seconds, channels, bits; the one-minute file is only there to show
# that a check's memory does not grow with the file's length.
inputs=(
  "stereo-16bit-5min 300 2 16"
  "stereo-24bit-2min 120 2 24"
  "6ch-16bit-2min 120 6 16"
  "stereo-16bit-1min 60 2 16"
)
timedFiles=(stereo-16bit-5min stereo-24bit-2min 6ch-16bit-2min)

echo "== Making the inputs in $work" >&2
for input in "${inputs[@]}"; do
  read -r name seconds channels bits <<<"$input"
  "$build/bench/bench_wav" "$work/$name.wav" "$seconds" "$channels" "$bits"
  wavpack -q -m -y "$work/$name.wav" -o "$work/$name.wv"
  rm "$work/$name.wav"
done

# Eight one-minute files, each a file of its own on the disk, for a run on
# every core against one job.
mkdir -p "$work/eight"
for track in 1 2 3 4 5 6 7 8; do cp "$work/stereo-16bit-1min.wv" "$work/eight/0$track.wv"; done
# Twelve one-minute files (66 MB) on the modelled spinning disk: the tests'
# FUSE disk in its mode of one head, 12 ms a seek, 20 MB/s, the kernel's page
# cache and readahead in front of it.
mkdir -p "$work/spinning" "$work/spinning-mount"
for track in 01 02 03 04 05 06 07 08 09 10 11 12; do cp "$work/stereo-16bit-1min.wv" "$work/spinning/$track.wv"; done
spinningDisk="$build/spinning_disk"
spinning=false
if pkg-config --exists fuse3 && cc -O2 -o "$spinningDisk" "$root/tests/failing_disk/failing_disk.c" \
  $(pkg-config --cflags --libs fuse3) -lpthread && [ -e /dev/fuse ]; then
  spinning=true
fi
spinningSeekMs=12
spinningMBps=20
# The jobs a run starts by default: the processors it may use, no more than
# the files.
cores="$(nproc)"
jobs=$((cores < 8 ? cores : 8))

# 3,000 small files (a twentieth of a second each) in 30 folders, for jobs
# beyond the cores: each hand-over between the threads costs, and many more
# jobs than cores must cost next to nothing.
# A stereo 16-bit WavPack file of some seconds, and folders of copies of a file.
MakeWavPack() {  # name, seconds
  "$build/bench/bench_wav" "$work/$1.wav" "$2" 2 16
  wavpack -q -m -y "$work/$1.wav" -o "$work/$1.wv"
  rm "$work/$1.wav"
}
CopiesInFolders() {  # file, tree, folders, files a folder
  local folder track
  for folder in $(seq -w 1 "$3"); do
    mkdir -p "$work/$2/$folder"
    for track in $(seq -w 1 "$4"); do cp "$work/$1" "$work/$2/$folder/$track.wv"; done
  done
}
MakeWavPack small 0.05
CopiesInFolders small.wv small-files 30 100
manyJobs=(1 "$cores" 64 1024)

# One hour-long file (an album image), 60 one-minute files, 3,000
# three-second files in 30 folders and 1,500 tiny files in 15: one file on
# every core, the last round of a run's files, and the hand-over between the
# threads.
MakeWavPack hour 3600
CopiesInFolders stereo-16bit-1min.wv sixty 1 60
MakeWavPack three 3
CopiesInFolders three.wv three-files 30 100
CopiesInFolders small.wv tiny-files 15 100
# The library's own verifier on several threads: the wvunpack built with our
# static library, from the same source.
wvunpackThreaded="$root/build-deps/wavpack-linux/bin/wvunpack"
wvThreads=$((cores < 12 ? cores : 12))
# 40,000 of the same small files in 400 folders, for what a history of
# checks costs each verdict (a commit each), and what a run that passes over
# the files checked lately saves. The history is kept across the rounds, as
# from one night to the next.
CopiesInFolders small.wv tiny 400 100
history="$work/history.sqlite"

# 100,000 empty .wv files in 5,000 folders, and a tenth of that for the
# memory row.
python3 - "$work" <<'PY'
import os, sys
for tree, artists in (("tree", 100), ("tree-tenth", 10)):
    for artist in range(artists):
        for album in range(50):
            folder = os.path.join(sys.argv[1], tree, f"artist{artist:03d}", f"album{album:02d}")
            os.makedirs(folder)
            for track in range(20):
                open(os.path.join(folder, f"{track:02d} track.wv"), "w").close()
PY

# Every command must do its whole job once before anything is timed: a fast
# failure would look like a fast check. This also warms the page cache.
for name in "${timedFiles[@]}"; do
  file="$work/$name.wv"
  for program in "$sonaudit" "$sonauditSystem"; do
    verdict="$("$program" "$file" </dev/null)" || true
    [[ "$verdict" == *"File checks out"* ]] || { echo "$program does not pass $file" >&2; exit 1; }
  done
  "$decodeOnly" "$file" >/dev/null
  "$decodeOnly" --stream "$file" >/dev/null
  wvunpack -q -v -m "$file" >/dev/null 2>&1 </dev/null
done
find "$work/eight" -name '*.wv' -print0 | parallel -0 -j "$jobs" wvunpack -q -v -m {} >/dev/null 2>&1 ||
  { echo "GNU parallel with wvunpack does not pass $work/eight" >&2; exit 1; }
for setting in 1 "$jobs"; do
  verdict="$(SONAUDIT_JOBS=$setting "$sonaudit" "$work/eight" </dev/null)" || true
  [[ "$verdict" == *"All files check out"* ]] || { echo "$sonaudit does not pass $work/eight" >&2; exit 1; }
done
for tree in hour.wv sixty three-files tiny-files; do
  verdict="$("$sonaudit" "$work/$tree" </dev/null)" || true
  [[ "$verdict" == *"File checks out"* || "$verdict" == *"All files check out"* ]] || { echo "$sonaudit does not pass $work/$tree" >&2; exit 1; }
done
"$wvunpackThreaded" -q -v -m --threads="$wvThreads" "$work/hour.wv" >/dev/null 2>&1 </dev/null ||
  { echo "$wvunpackThreaded does not pass $work/hour.wv" >&2; exit 1; }
for setting in "${manyJobs[@]}"; do
  verdict="$(SONAUDIT_JOBS=$setting "$sonaudit" "$work/small-files" </dev/null)" || true
  [[ "$verdict" == *"All files check out"* ]] || { echo "$sonaudit on $setting jobs does not pass $work/small-files" >&2; exit 1; }
done
verdict="$("$sonaudit" --history="$history" "$work/tiny" </dev/null)" || true
[[ "$verdict" == *"All files check out"* ]] || { echo "$sonaudit --history does not pass $work/tiny" >&2; exit 1; }
found="$("$finder" "$work/tree")"
listed="$(find "$work/tree" -name '*.wv' | wc -l)"
[ "$found" = "$listed" ] || { echo "the finder found $found files, find $listed" >&2; exit 1; }

# ---- Timing ---------------------------------------------------------------
RunCommand() {  # command, input
  case "$1" in
    # Standard error too: two programs take turns at the folder menu entry,
    # and each says so when it rewrites it.
    sonaudit) "$sonaudit" "$2" </dev/null >/dev/null 2>&1 ;;
    sonaudit_system) "$sonauditSystem" "$2" </dev/null >/dev/null 2>&1 ;;
    decode_only) "$decodeOnly" "$2" </dev/null >/dev/null ;;
    decode_stream) "$decodeOnly" --stream "$2" </dev/null >/dev/null ;;
    wvunpack) wvunpack -q -v -m "$2" </dev/null >/dev/null 2>&1 ;;
    finder_only) "$finder" "$2" >/dev/null ;;
    find) find "$2" -name '*.wv' >/dev/null ;;
    every_core) "$sonaudit" "$2" </dev/null >/dev/null 2>&1 ;;
    one_job) SONAUDIT_JOBS=1 "$sonaudit" "$2" </dev/null >/dev/null 2>&1 ;;
    jobs_*) SONAUDIT_JOBS="${1#jobs_}" "$sonaudit" "$2" </dev/null >/dev/null 2>&1 ;;
    with_history) "$sonaudit" --history="$history" "$2" </dev/null >/dev/null 2>&1 ;;
    older_than) "$sonaudit" --history="$history" --older-than=30d "$2" </dev/null >/dev/null 2>&1 ;;
    parallel_wvunpack)
      find "$2" -name '*.wv' -print0 | parallel -0 -j "$jobs" wvunpack -q -v -m {} >/dev/null 2>&1 ;;
    wvunpack_threads) "$wvunpackThreaded" -q -v -m --threads="$wvThreads" "$2" </dev/null >/dev/null 2>&1 ;;
    xargs_wvunpack)
      find "$2" -name '*.wv' -print0 | xargs -0 -P "$cores" -n 8 wvunpack -q -v -m >/dev/null 2>&1 ;;
    # The same run, each round from a cold page cache (dropped before the
    # clock starts) or a warm one.
    every_core_cold | every_core_warm) RunCommand every_core "$2" ;;
  esac
}

# Times the commands on one input, each round starting with a different one
# so that none always runs first; appends "wall user sys" lines to
# $work/times.<input>.<command>.
TimeSideBySide() {  # input, commands...
  local input="$1" round i command
  shift
  local commands=("$@")
  for round in $(seq 0 $((rounds - 1))); do
    for i in $(seq 0 $((${#commands[@]} - 1))); do
      command="${commands[$(((round + i) % ${#commands[@]}))]}"
      if [ "$command" = every_core_cold ]; then sync && echo 3 >/proc/sys/vm/drop_caches; fi
      { time RunCommand "$command" "$input"; } 2>>"$work/times.$(basename "$input").$command"
    done
  done
}

TIMEFORMAT='%3R %3U %3S'
loadBefore="$(cut -d' ' -f1 /proc/loadavg)"
echo "== Timing: $rounds rounds" >&2
for name in "${timedFiles[@]}"; do
  TimeSideBySide "$work/$name.wv" sonaudit decode_only wvunpack sonaudit_system decode_stream
done
RunCommand finder_only "$work/tree"  # warms the folder caches for both
RunCommand find "$work/tree"
TimeSideBySide "$work/tree" finder_only find
TimeSideBySide "$work/eight" every_core one_job parallel_wvunpack
TimeSideBySide "$work/small-files" every_core jobs_1 "jobs_$cores" jobs_64 jobs_1024
TimeSideBySide "$work/hour.wv" every_core one_job wvunpack_threads
TimeSideBySide "$work/sixty" every_core one_job
TimeSideBySide "$work/three-files" every_core xargs_wvunpack
TimeSideBySide "$work/tiny-files" every_core one_job jobs_64
TimeSideBySide "$work/tiny" every_core with_history older_than

# One run on a freshly mounted spinning disk (a cold cache each time);
# appends "wall user sys reads seeks bytes busy_ms" to $work/spinning.JOBS.
SpinningRun() {  # jobs
  "$spinningDisk" "$work/spinning" "$work/spinning-mount" "spinning:$spinningSeekMs:$spinningMBps" \
    2>"$work/spinning.err" &
  local server=$! tries
  for tries in $(seq 200); do mountpoint -q "$work/spinning-mount" && break; sleep 0.05; done
  { time SONAUDIT_JOBS=$1 "$sonaudit" "$work/spinning-mount" </dev/null >/dev/null 2>&1; } 2>"$work/spinning.time"
  fusermount3 -u "$work/spinning-mount"
  wait "$server"
  echo "$(cat "$work/spinning.time") $(awk '/^spinning disk:/ { print $3, $5, $7, $9 }' "$work/spinning.err")" \
    >>"$work/spinning.$1"
}
if $spinning; then
  echo "== Timing on the spinning disk: $rounds rounds" >&2
  spinningJobs=(1 2 8)
  [[ " 1 2 8 " == *" $jobs "* ]] || spinningJobs+=("$jobs")
  for round in $(seq 0 $((rounds - 1))); do
    for i in $(seq 0 $((${#spinningJobs[@]} - 1))); do
      SpinningRun "${spinningJobs[$(((round + i) % ${#spinningJobs[@]}))]}"
    done
  done
fi
# Dropping the caches needs root.
coldCache=false
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  coldCache=true
  TimeSideBySide "$work/eight" every_core_cold every_core_warm
  RunCommand every_core "$work/eight"  # the caches warm again for what follows
fi

"$build/bench/md5_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$work/md5.csv"
loadAfter="$(cut -d' ' -f1 /proc/loadavg)"

# ---- Memory ---------------------------------------------------------------
# The lowest of three runs: the resident size moves by a few hundred KiB from
# one start to the next, whatever the input.
# The program's own exit status is no failure here (a tree of empty files
# ends with 1, bad files found); what it finds was checked before timing.
PeakKiB() {
  for _ in 1 2 3; do { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null </dev/null || true; } | tail -1; done |
    sort -n | head -1
}
# A run over a tree of empty files opens each, fails and writes its report
# entry: the whole road of a run but the decode.
checkShort="$(PeakKiB "$sonaudit" "$work/stereo-16bit-1min.wv")"
checkLong="$(PeakKiB "$sonaudit" "$work/stereo-16bit-5min.wv")"
runTenth="$(PeakKiB "$sonaudit" "$work/tree-tenth")"
runWhole="$(PeakKiB "$sonaudit" "$work/tree")"
runOneJob="$(SONAUDIT_JOBS=1 PeakKiB "$sonaudit" "$work/eight")"
runJobs="$(SONAUDIT_JOBS=$jobs PeakKiB "$sonaudit" "$work/eight")"
# Twelve files read in pieces at 1, 2, 8 and 64 jobs (never more jobs than
# files: the 64 read twelve at once).
declare -A piecesPeak
for setting in 1 2 8 64; do piecesPeak[$setting]="$(SONAUDIT_JOBS=$setting PeakKiB "$sonaudit" "$work/spinning")"; done

# A piece of the one-minute files of the memory rows: the whole file.
pieceKiB="$(($(stat -c %s "$work/stereo-16bit-1min.wv") / 1024))"

# ---- The table --------------------------------------------------------------
Median() {  # one number a line
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
Wall() { awk '{ print $1 }' "$work/times.$1.$2" | Median; }
# The median over the rounds of each round's ratio: the commands of one round
# run back to back, so a machine that speeds up or slows down during the run
# (a shared one does) moves both sides of a ratio alike.
RoundRatio() {  # input, our command, their command, wall or cpu
  paste -d' ' "$work/times.$1.$2" "$work/times.$1.$3" |
    awk -v kind="$4" '{ print kind == "wall" ? $1 / $4 : ($2 + $3) / ($5 + $6) }' | Median
}

# measure, ours, theirs, unit, ratio, CPU-time ratio or "", target (<= x or >= x).
Row() {
  awk -v measure="$1" -v ours="$2" -v theirs="$3" -v unit="$4" -v ratio="$5" -v cpu="$6" -v target="$7" 'BEGIN {
    limit = substr(target, 4) + 0
    ok = (substr(target, 1, 2) == "<=") ? ratio <= limit : ratio >= limit
    printf "| %s | %s %s | %s %s | %.3f | %s | %s | %s |\n", measure, ours, unit, theirs, unit, ratio,
           (cpu == "" ? "" : sprintf("%.3f", cpu)), target, (ok ? "ok" : "MISSED")
  }'
}

TimeRow() {  # measure, input, our command, their command, target
  Row "$1" "$(Wall "$2" "$3")" "$(Wall "$2" "$4")" s "$(RoundRatio "$2" "$3" "$4" wall)" \
    "$(RoundRatio "$2" "$3" "$4" cpu)" "$5"
}

echo
echo "Sonaudit benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, median of $rounds alternating rounds," \
  "load average $loadBefore before, $loadAfter after"
echo
echo "| measure | ours | theirs | ratio | CPU-time ratio | target | |"
echo "|---|---:|---:|---:|---:|---|---|"
for name in "${timedFiles[@]}"; do
  TimeRow "check / decode alone, $name" "$name.wv" sonaudit decode_only "<= 1.12"
done
for name in "${timedFiles[@]}"; do
  TimeRow "check / \`wvunpack -v -m\`, $name" "$name.wv" sonaudit wvunpack "<= 1.0"
done
# The program hands the library a stream reader over the file it opened
# itself; it must read as fast as the library's own file reader.
for name in "${timedFiles[@]}"; do
  TimeRow "decode, our stream reader / the library's file reader, $name" "$name.wv" decode_stream decode_only "<= 1.02"
done
# The static library with the legacy decoder, built from Debian's source,
# must cost nothing against Debian's own shared build of it.
for name in "${timedFiles[@]}"; do
  TimeRow "check, static legacy libwavpack / Debian's shared, $name" "$name.wv" sonaudit sonaudit_system "<= 1.0"
done
# CSV columns: name, iterations, real_time, cpu_time, time_unit, bytes_per_second, ...
read -r ours theirs < <(awk -F, '/^"BM_Md5Context_median"/ { o = $6 } /^"BM_OpenSslMd5_median"/ { t = $6 }
  END { printf "%.0f %.0f\n", o / 1e6, t / 1e6 }' "$work/md5.csv")
Row "Md5Context / OpenSSL MD5, 64 MiB (median of 5)" "$ours" "$theirs" MB/s \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" "" ">= 0.9"
TimeRow "search / \`find -name '*.wv'\`, $found files in 5,000 folders" tree finder_only find "<= 2.5"
# Eight files on every core against one job: the time of one job over the
# time of the run on every core, at least 0.9 of the cores used.
Row "8 one-minute files: run on $jobs jobs / SONAUDIT_JOBS=1 (speed-up)" "$(Wall eight every_core)" \
  "$(Wall eight one_job)" s "$(RoundRatio eight one_job every_core wall)" "" \
  ">= $(awk -v jobs="$jobs" 'BEGIN { printf "%.2f", jobs * 0.9 }')"
TimeRow "8 one-minute files: run on $jobs jobs / GNU parallel -j $jobs \`wvunpack -q -v -m\`" eight every_core \
  parallel_wvunpack "<= 1.03"
# Jobs beyond the cores on many small files, each against the default (the
# cores): 64 jobs must cost no more than a tenth; the others are measured.
for setting in "${manyJobs[@]}"; do
  target="(measured)"
  [ "$setting" = 64 ] && target="<= 1.1"
  if [ "$target" = "(measured)" ]; then
    awk -v measure="3,000 small files: $setting jobs / the default ($cores)" -v ours="$(Wall small-files "jobs_$setting")" \
      -v theirs="$(Wall small-files every_core)" -v ratio="$(RoundRatio small-files "jobs_$setting" every_core wall)" \
      -v cpu="$(RoundRatio small-files "jobs_$setting" every_core cpu)" 'BEGIN {
      printf "| %s | %s s | %s s | %.3f | %.3f | (measured) | |\n", measure, ours, theirs, ratio, cpu
    }'
  else
    TimeRow "3,000 small files: $setting jobs / the default ($cores)" small-files "jobs_$setting" every_core "$target"
  fi
done
# One file on every core, the last round of many files, the hand-over: the
# run by default (every core) against one job and the library's own
# verifiers.
Row "one hour-long file: default / one job (speed-up)" "$(Wall hour.wv every_core)" "$(Wall hour.wv one_job)" s \
  "$(RoundRatio hour.wv one_job every_core wall)" "" \
  ">= $(awk -v cores="$cores" 'BEGIN { t = 0.85 * cores; printf "%.2f", t < 7 ? t : 7 }')"
TimeRow "one hour-long file: default / \`wvunpack -q -v -m --threads=$wvThreads\` (5.8.1)" hour.wv every_core \
  wvunpack_threads "<= 0.8"
Row "60 one-minute files: default / one job (speed-up)" "$(Wall sixty every_core)" "$(Wall sixty one_job)" s \
  "$(RoundRatio sixty one_job every_core wall)" "" ">= $(awk -v cores="$cores" 'BEGIN { printf "%.2f", 0.9 * cores }')"
TimeRow "3,000 three-second files: default / \`xargs -P $cores -n 8 wvunpack -q -v -m\`" three-files every_core \
  xargs_wvunpack "<= 1.0"
TimeRow "1,500 tiny files: default / one job" tiny-files every_core one_job "<= 1.0"
TimeRow "1,500 tiny files: 64 jobs / default" tiny-files jobs_64 every_core "<= 1.1"
TimeRow "40,000 small files: --history / without" tiny with_history every_core "<= 1.03"
TimeRow "40,000 small files: --history --older-than=30d, all checked lately / a full run" tiny older_than every_core "<= 0.1"
if $coldCache; then
  # Says what a cold page cache costs; no target.
  awk -v cold="$(Wall eight every_core_cold)" -v warm="$(Wall eight every_core_warm)" \
    -v ratio="$(RoundRatio eight every_core_cold every_core_warm wall)" 'BEGIN {
    printf "| 8 one-minute files on every core: cold page cache / warm | %s s | %s s | %.3f | | (measured) | |\n",
           cold, warm, ratio
  }'
fi
# On the spinning disk, the medians over the rounds of the wall time, the
# disk's busy time and its seeks; each ratio is taken round by round.
if $spinning; then
  SpinningMedian() { awk -v field="$2" '{ print $field }' "$work/spinning.$1" | Median; }  # jobs, field
  SpinningRatio() {  # jobs, jobs, field
    paste -d' ' "$work/spinning.$1" "$work/spinning.$2" | awk -v f="$3" '{ print $f / $(f + 7) }' | Median
  }
  SpinningRow() {  # measure, jobs, jobs, field, unit, target
    local ours theirs
    ours="$(SpinningMedian "$2" "$4")"
    theirs="$(SpinningMedian "$3" "$4")"
    if [ "$4" = 7 ]; then ours="$(awk -v v="$ours" 'BEGIN { print v / 1000 }')"; theirs="$(awk -v v="$theirs" 'BEGIN { print v / 1000 }')"; fi
    Row "$1 (seeks $(SpinningMedian "$2" 5) / $(SpinningMedian "$3" 5))" "$ours" "$theirs" "$5" \
      "$(SpinningRatio "$2" "$3" "$4")" "" "$6"
  }
  disk="spinning disk ($spinningSeekMs ms a seek, $spinningMBps MB/s), 12 one-minute files"
  # The pure transfer time of the bytes the disk served: no run can be faster.
  transfer="$(awk -v bytes="$(SpinningMedian 1 6)" -v rate="$spinningMBps" 'BEGIN { printf "%.3f", bytes / (rate * 1e6) }')"
  awk -v wall="$(SpinningMedian 1 1)" -v transfer="$transfer" -v disk="$disk" -v seeks="$(SpinningMedian 1 5)" 'BEGIN {
    printf "| %s: 1 job / pure transfer (seeks %d) | %s s | %.3f s | %.3f | | (measured) | |\n",
           disk, seeks, wall, transfer, wall / transfer
  }'
  SpinningRow "$disk: 2 jobs / 1 job, wall" 2 1 1 s "<= 1.05"
  SpinningRow "$disk: 8 jobs / 1 job, wall" 8 1 1 s "<= 1.05"
  SpinningRow "$disk: 8 jobs / 1 job, disk busy" 8 1 7 s "<= 1.15"
  # The run on every core against what bounds it: the disk's pure transfer
  # or the processors' time, whichever is longer.
  read -r wall cpu < <(awk '{ print $1, ($2 + $3) }' "$work/spinning.$jobs" | sort -g | awk '{ w[NR] = $1; c[NR] = $2 }
    END { m = int((NR + 1) / 2); print w[m], c[m] }')
  awk -v wall="$wall" -v cpu="$cpu" -v jobs="$jobs" -v transfer="$transfer" -v disk="$disk" 'BEGIN {
    bound = cpu / jobs > transfer ? cpu / jobs : transfer
    printf "| %s: %d jobs / max(pure transfer %.3f s, CPU time / %d) | %s s | %.3f s | %.3f | | <= 1.15 | %s |\n",
           disk, jobs, transfer, jobs, wall, bound, wall / bound, (wall / bound <= 1.15 ? "ok" : "MISSED")
  }'
fi
# Were the check's memory to follow the file's length, five minutes would
# take five times what one minute takes.
Row "peak memory of a check, 5-min / 1-min file" "$checkLong" "$checkShort" KiB \
  "$(awk -v a="$checkLong" -v b="$checkShort" 'BEGIN { print a / b }')" "" "<= 1.10"
# Each job holds what one check holds (its buffers: under 1 MiB) and one
# piece (the whole file when shorter, as here), and the pieces of all jobs
# never take more than 256 MiB. One job alone on the disk reads short pieces.
for setting in 2 8 64; do
  awk -v many="${piecesPeak[$setting]}" -v one="${piecesPeak[1]}" -v jobs="$setting" -v piece="$pieceKiB" 'BEGIN {
    readers = jobs < 12 ? jobs : 12
    pieces = readers * piece < 256 * 1024 ? readers * piece : 256 * 1024
    limit = readers * one + 1024 + pieces
    printf "| peak memory of a run on 12 files, %d jobs / 1 job | %s KiB | %s KiB | %.3f | | <= %d x 1 job + 1 MiB + %d pieces (%d KiB) | %s |\n",
           jobs, many, one, many / one, readers, readers, limit, (many <= limit ? "ok" : "MISSED")
  }'
done
# Each job holds what one check holds and its piece, and nothing else
# grows: N jobs at most N times a run of one job, plus 1 MiB and N pieces.
awk -v many="$runJobs" -v one="$runOneJob" -v jobs="$jobs" -v piece="$pieceKiB" 'BEGIN {
  limit = jobs * one + 1024 + jobs * piece
  printf "| peak memory of a run on 8 files, %d jobs / 1 job | %s KiB | %s KiB | %.3f | | <= %d x 1 job + 1 MiB + %d pieces (%d KiB) | %s |\n",
         jobs, many, one, many / one, jobs, jobs, limit, (many <= limit ? "ok" : "MISSED")
}'
# The search keeps every path it finds, and nothing else grows: the run's
# growth from a tenth of the tree to all of it, shared out over the extra
# paths, must stay near what one path costs to keep.
awk -v whole="$runWhole" -v tenth="$runTenth" -v found="$found" 'BEGIN {
  perPath = (whole - tenth) * 1024 / (found - found / 10)
  printf "| peak memory of a run, %d / %d files | %s KiB | %s KiB | %.3f | | growth <= 256 bytes a path (%.0f) | %s |\n",
         found, found / 10, whole, tenth, whole / tenth, perPath, (perPath <= 256 ? "ok" : "MISSED")
}'
