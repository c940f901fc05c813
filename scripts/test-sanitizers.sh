#!/usr/bin/env bash
# Builds the tests with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer into build-asan/ and runs them, the committed
# fuzz corpora among them. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-O1 -g1 -gz -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
source scripts/ccache-env.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-asan/CMakeCache.txt ]; then
  # The Debug type's own -g would replace -g1: full debug information in
  # every test program made this build several times the size of the plain
  # one. Line tables are all the sanitizers' reports need.
  cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug "${NORVANE_LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
    -DCMAKE_EXE_LINKER_FLAGS="-gz -fsanitize=address,undefined,float-cast-overflow" \
    -DNORVANE_BUILD_BENCH=OFF
fi
# A sanitized process takes about a second to start and end: each test
# program runs as eight processes here, not one per test case.
cmake -S . -B build-asan -DNORVANE_TEST_PARTS=8 >/dev/null
cmake --build build-asan --parallel "$(nproc)"
# NORVANE_BESIDE names a check that needs no screen (the thread-sanitizer
# run): it builds and runs beside these tests, whose long tail leaves cores
# idle, and its log follows theirs.
beside_pid=""
beside_log="$PWD/build-asan/beside.log"
if [ -n "${NORVANE_BESIDE:-}" ]; then
  bash -c "$NORVANE_BESIDE" >"$beside_log" 2>&1 &
  beside_pid=$!
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
cd build-asan
# The real windows' tests (label gui) need an X server: each gets an Xvfb
# server of its own. GTK, GLib and fontconfig keep their caches to the end on
# purpose, so leak detection is off for these alone; every other check stays.
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -LE gui
ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 NORVANE_OWN_DISPLAY=1 NO_AT_BRIDGE=1 \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -L gui
if [ -n "$beside_pid" ]; then
  status=0
  wait "$beside_pid" || status=$?
  cat "$beside_log"
  exit "$status"
fi
