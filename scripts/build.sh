#!/usr/bin/env bash
# Configures and builds everything into build/ with all cores. With ccache
# installed, compiles go through it, keyed on paths relative to the checkout,
# so a fresh clone elsewhere on the same machine rebuilds from the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${NORVANE_LAUNCHER[@]}"
fi
cmake --build build --parallel "$(nproc)"
