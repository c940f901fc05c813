#!/usr/bin/env bash
# Fuzzes one harness, or all of them, for a number of minutes each with
# libFuzzer under the address and undefined-behaviour sanitizers.
#
#   fuzz/run.sh [minutes] [name ...]     (default: 10 minutes, every harness)
#
# Builds into build-fuzz/ with clang (Debian clang). Each harness runs on its
# own core, all at once; new inputs go to build-fuzz/corpus/<name>/, crashes
# to build-fuzz/crash/<name>/. Inputs worth keeping (one that crashed before a
# fix) are copied into fuzz/corpus/<name>/ by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
command -v clang++ >/dev/null || { echo "fuzz/run.sh needs clang (apt-get install clang)" >&2; exit 2; }
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DNORVANE_FUZZ=ON -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_BENCH=OFF
fi
names=("$@")
if ((${#names[@]} == 0)); then
  for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); names+=("$n"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
# Harnesses hand their input to readers that take a path through a scratch
# file; on tmpfs, the settings writer's fsync costs nothing, so a slow disk
# under load never reads as a hang.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/norvane-fuzz.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for n in "${names[@]}"; do
  mkdir -p "build-fuzz/corpus/$n" "build-fuzz/crash/$n"
  ( build-fuzz/fuzz/fuzz_"$n" "build-fuzz/corpus/$n" "fuzz/corpus/$n" \
      -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -max_len=262144 -print_final_stats=1 -artifact_prefix="build-fuzz/crash/$n/" \
      > "build-fuzz/fuzz-$n.log" 2>&1; echo "$n exit $?" >> "build-fuzz/fuzz-$n.log" ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for n in "${names[@]}"; do
  echo "== $n: $(grep -E '^#[0-9]+.*(DONE|cov:)' "build-fuzz/fuzz-$n.log" | tail -1)"
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|exit [0-9]+$' "build-fuzz/fuzz-$n.log" || true
  ls "build-fuzz/crash/$n" 2>/dev/null | sed 's/^/   crash: /'
done
exit $status
