#!/usr/bin/env bash
# Measures the search for .wv files against find(1) on a generated tree of
# 100,000 empty files in 5,000 folders.
#
#   bench/discovery_speed.sh [BUILD_FOLDER]      (default: build-bench; ROUNDS=7)
#
# Times, side by side and alternating over the rounds (the first round only
# warms the caches), `finder_only TREE` and `find TREE -name '*.wv'`, and
# prints the median wall times, their ratio (target: at most 2.5) and the peak
# memory of each.
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
rounds="${ROUNDS:-7}"

"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSONAUDIT_BENCH=ON -DSONAUDIT_TESTS=OFF >/dev/null
cmake --build "$build" --target finder_only -j2 >/dev/null
finder="$build/bench/finder_only"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
echo "== Making 100,000 files in 5,000 folders under $tree" >&2
python3 - "$tree" <<'PY'
import os, sys
tree = sys.argv[1]
for artist in range(100):
    for album in range(50):
        folder = os.path.join(tree, f"artist{artist:03d}", f"album{album:02d}")
        os.makedirs(folder)
        for track in range(20):
            open(os.path.join(folder, f"{track:02d} track.wv"), "w").close()
PY

seconds() {  # wall seconds of a command, output discarded
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

found=$("$finder" "$tree")
listed=$(find "$tree" -name '*.wv' | wc -l)
[ "$found" = "$listed" ] || { echo "finder found $found, find $listed" >&2; exit 1; }

ours=(); theirs=()
for round in $(seq 0 "$rounds"); do
  if (( round % 2 )); then
    a=$(seconds "$finder" "$tree"); b=$(seconds find "$tree" -name '*.wv')
  else
    b=$(seconds find "$tree" -name '*.wv'); a=$(seconds "$finder" "$tree")
  fi
  (( round == 0 )) && continue
  ours+=("$a"); theirs+=("$b")
done
oursMedian=$(printf '%s\n' "${ours[@]}" | median)
theirsMedian=$(printf '%s\n' "${theirs[@]}" | median)
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }

printf '\n| files | finder_only | find -name | ratio (target <= 2.5) | peak KiB finder / find |\n'
printf '|---|---|---|---|---|\n'
printf '| %s | %.3f s | %.3f s | %.2f | %s / %s |\n' "$found" "$oursMedian" "$theirsMedian" \
  "$(echo "$oursMedian / $theirsMedian" | bc -l)" "$(peak "$finder" "$tree")" "$(peak find "$tree" -name '*.wv')"

# The finder's memory grows with the paths it keeps, and with nothing else:
# the same search over a tenth of the tree.
small="$work/small"
mkdir -p "$small"
cp -r "$tree"/artist00[0-9] "$small"/
printf '| %s (a tenth) | | | | %s / %s |\n' "$("$finder" "$small")" "$(peak "$finder" "$small")" \
  "$(peak find "$small" -name '*.wv')"
