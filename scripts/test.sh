#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every program a test runs (for_tests), and every benchmark program
# (benchmarks): no test runs one (scripts/bench.sh does), but one that no
# longer compiles fails here. They link the libraries the tests build.
bash scripts/build.sh for_tests benchmarks
# The tests of the real windows (label gui) need an X server: the plain run
# leaves them out, and they run side by side, each on an Xvfb server of its
# own (scripts/own-display.sh).
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -LE gui)
(cd build && NORVANE_OWN_DISPLAY=1 NO_AT_BRIDGE=1 ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L gui)
# The same tests again under the address and undefined-behaviour sanitizers,
# and beside them the Pair PCB run's and the stack-up's threads under the
# thread sanitizer.
NORVANE_BESIDE="bash scripts/test-tsan.sh" bash scripts/test-sanitizers.sh
