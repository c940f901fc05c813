#!/usr/bin/env bash
# Configures and builds everything into build/ with all cores. With ccache
# installed, compiles go through it, keyed on paths relative to the checkout,
# so a fresh clone elsewhere on the same machine rebuilds from the cache.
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
cmake --build build --parallel "$(nproc)"
