#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz and runs
# each one: first the inputs kept in fuzz/regressions/<target>/, once each,
# then FUZZ_SECONDS seconds (default 20; three times that, or
# FUZZ_CHECK_FILE_SECONDS, for the whole-file check) of fuzzing that starts
# from the seeds in fuzz/corpus/<target>/ (and, for the whole-file check, the
# shared corpus of real WavPack files beside the repository). Exits nonzero when any target crashes or fails a
# check; the input that did it is left in build-fuzz/fuzz-artifacts/<target>/
# (copy it to fuzz/regressions/<target>/ to keep it, named as
# fuzz/regressions/README.md says).
#
# Installs what it needs with apt-get, and needs no network when all of it is
# already there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-20}"
build="$here/build-fuzz"
targets=(fuzz_normalize_path fuzz_split_path fuzz_system_folders fuzz_shared_string fuzz_md5 fuzz_mask fuzz_check_file)
# Real files made by other people seed the whole-file check, when the shared
# corpus lies beside the repository.
shared_corpus="$here/../shared/corpus"

# clang itself, then libFuzzer and the sanitizer runtimes of that clang's
# version (libclang-rt-14-dev on Debian 12), then what the project needs.
"$here/scripts/install-packages.sh" clang
clang_major="$(clang -dumpversion | cut -d. -f1)"
"$here/scripts/install-packages.sh" "libclang-rt-$clang_major-dev" cmake make pkg-config libwavpack-dev libssl-dev

echo "== libwavpack with its legacy decoder, instrumented for the fuzzer"
"$here/scripts/build-wavpack.sh" fuzz

echo "== Fuzz build (clang $clang_major)"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONAUDIT_FUZZ=ON -DSONAUDIT_TESTS=OFF -DSONAUDIT_BENCH=OFF -DWAVPACK_ROOT="$here/build-deps/wavpack-fuzz" >/dev/null
cmake --build "$build" --target fuzz_all -j2

failed=()
for target in "${targets[@]}"; do
  program="$build/fuzz/$target"
  artifacts="$build/fuzz-artifacts/$target"
  work="$build/fuzz-corpus/$target"  # grows from run to run; the seeds stay untouched
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$artifacts" "$work" "$(dirname "$log")"
  options=(-artifact_prefix="$artifacts/" -max_len=8192 -timeout=10 -rss_limit_mb=2048)
  seeds=()
  [ -d "$here/fuzz/corpus/$target" ] && seeds+=("$here/fuzz/corpus/$target")
  target_seconds="$seconds"
  if [ "$target" = fuzz_check_file ]; then
    options[1]=-max_len=65536  # whole WavPack files
    [ -d "$shared_corpus" ] && seeds+=("$shared_corpus")
    target_seconds="${FUZZ_CHECK_FILE_SECONDS:-$((seconds * 3))}"  # the library's decoders are the most to cover
  fi

  regressions=()
  if [ -d "$here/fuzz/regressions/$target" ]; then
    while IFS= read -r -d '' file; do regressions+=("$file"); done \
      < <(find "$here/fuzz/regressions/$target" -type f ! -name 'README*' -print0 | sort -z)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    if ! "$program" "${options[@]}" "${regressions[@]}" >"$log.regressions" 2>&1; then
      echo "$target: a regression input fails again:"
      tail -n 40 "$log.regressions"
      failed+=("$target")
      continue
    fi
    echo "$target: ${#regressions[@]} regression input(s) pass"
  fi

  if "$program" "${options[@]}" -max_total_time="$target_seconds" -print_final_stats=1 \
      "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
    coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)"
    echo "$target: ${runs:-?} runs in ${target_seconds} s (${speed:-?}/s), ${coverage:-?} edges covered, no crash"
  else
    echo "$target: CRASH (log: $log)"
    tail -n 60 "$log"
    ls "$artifacts"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no crash"
