#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The tests of the real windows (label gui) need an X server: the plain run
# leaves them out and they run under Xvfb, one at a time (they share it).
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -LE gui)
(cd build && NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 -L gui)
# The same tests again under the address and undefined-behaviour sanitizers,
# and beside them the Pair PCB run's and the stack-up's threads under the
# thread sanitizer.
NORVANE_BESIDE="bash scripts/test-tsan.sh" bash scripts/test-sanitizers.sh
