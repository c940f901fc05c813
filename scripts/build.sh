#!/usr/bin/env bash
# Configures and builds everything into build/ with all cores, or only the
# targets named (scripts/run.sh builds the program and the two tools its job
# uses, not the tests and benchmarks). With ccache installed, compiles go
# through it, keyed on paths relative to the checkout, so a fresh clone
# elsewhere on the same machine rebuilds from the cache.
#
#   bash scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Line tables, not full debug information, compressed: every test program
# links the whole library stack, and full information for each made the
# tree several gigabytes. Reconfigure with -g for a debugging session.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${NORVANE_LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS="-gz"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
