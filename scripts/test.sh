#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
# The same tests again under the address and undefined-behaviour sanitizers.
bash scripts/test-sanitizers.sh
# The Pair PCB run's threads under the thread sanitizer.
bash scripts/test-tsan.sh
