#!/usr/bin/env bash
# Builds the tests of the code that runs threads with ThreadSanitizer into
# build-tsan/ and runs them: the Pair PCB run's worker, the frame that pumps
# its messages, the view's render and load threads, the design compare and
# find workers, the layout link and the threaded board readers. Any report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-O1 -g1 -gz -fno-omit-frame-pointer -fsanitize=thread"
source scripts/ccache-env.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug "${NORVANE_LAUNCHER[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
    -DCMAKE_EXE_LINKER_FLAGS="-gz -fsanitize=thread" \
    -DNORVANE_BUILD_BENCH=OFF
fi
# The programs are built in one go and their checks then run side by
# side: built and run one after another, the single-threaded checks left
# the cores idle at the end of the whole test run.
cmake --build build-tsan --target test_foundation test_pairpcb test_view test_app test_ui test_model test_formats_allegro \
  test_formats_boardstation test_geometry test_render --parallel "$(nproc)"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
checks=(
  # The Pair PCB run's worker (the long single-threaded walks add nothing here).
  "pairpcb build-tsan/test_pairpcb --gtest_filter=PairDriver.*"
  # The view's stack-up: render threads read the layer numbering while the
  # user-interface thread renumbers and the loader takes a new board's layers.
  "stackup build-tsan/test_view --gtest_filter=LayerStackup.*"
  # The main frame's pair-PCB worker: its steps on the user-interface thread
  # (the target view's progress, rebuild and fit) beside the busy flag and the
  # tool mode it writes.
  "frame build-tsan/test_app --gtest_filter=FramePairPcbTest.*"
  # The design compare's worker: its tiles drawn on threads of their own while
  # the caller stops, joins and takes the result.
  "compare build-tsan/test_ui --gtest_filter=DesignCompareRunner.*:DesignCompareEngine.TileSizeAndThreadsChangeNothing:DesignCompareEngine.WorkersDrawingAheadOfTheJoinGiveTheOneThreadResultsInOrder:DesignCompareEngine.AStopEndsTheRunEarly"
  # The find page's search worker: it queries the design and sends its rows
  # while the page fills its grid, starts again, and stops and joins it before
  # the view or a layer goes.
  "find build-tsan/test_ui --gtest_filter=FindPageTest.*"
  # The layout link's ranges of children linked side by side, and the
  # connection points their walk fills afterwards.
  "link build-tsan/test_model --gtest_filter=BoardLinkAtScale.*:ConnectionPoint.*"
  # Component texts read in a batch and measured on threads of the batch
  # while the reading goes on.
  "labelread build-tsan/test_model --gtest_filter=ReadLabelStrokes.*"
  # Pages made present on a thread of their own ahead of the writes.
  "pages build-tsan/test_foundation --gtest_filter=MemoryPages.*"
  # The packed document's load: power nets, the quadtree and the CAD-net link
  # on a side thread while the loading thread goes on.
  "packed build-tsan/test_view --gtest_filter=PackedDocument*"
  # Labels whose strokes are made at first use, by whichever draw thread
  # meets them first.
  "labels build-tsan/test_geometry --gtest_filter=GfxLabelStrokesLater.*"
  "render build-tsan/test_render --gtest_filter=*Label*:*Thread*:*Tile*"
  # The board readers that parse on threads of their own.
  "allegro build-tsan/test_formats_allegro --gtest_filter=AllegroThreads.*"
  "boardstation build-tsan/test_formats_boardstation --gtest_filter=MbsThreads.*"
)
pids=()
for check in "${checks[@]}"; do
  read -r name command filter <<<"$check"
  "$command" "$filter" >"build-tsan/$name.log" 2>&1 &
  pids+=("$!")
done
status=0
for index in "${!checks[@]}"; do
  read -r name _ <<<"${checks[$index]}"
  result=0
  wait "${pids[$index]}" || result=$?
  cat "build-tsan/$name.log"
  if [ "$result" -ne 0 ]; then
    echo "thread sanitizer check $name failed ($result)"
    status=1
  fi
done
exit "$status"
