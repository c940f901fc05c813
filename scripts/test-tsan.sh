#!/usr/bin/env bash
# Builds the tests of the code that runs threads with ThreadSanitizer into
# build-tsan/ and runs them: the Pair PCB run's worker, the frame that pumps
# its messages, the view's render and load threads, the design compare and
# find workers, the layout link and the threaded board readers. Any report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# --build-only builds and stops; --no-build runs the checks on what is built
# (scripts/test.sh builds at a low priority beside other work, then checks).
step=${1:-all}
flags="-O1 -g1 -gz -fno-omit-frame-pointer -fsanitize=thread"
source scripts/ccache-env.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# Each check: its name, its program, the tests it runs, and the test files
# (below tests/) that hold those tests. The programs are made of those files
# alone (NORVANE_TEST_FILES): their other files, compiled under the
# instrumentation for tests that never ran here, were most of this build.
# Every check's list of tests is compared with the whole program's of the
# plain build, so a test that the filter takes in, added to another file,
# fails the run until its file is listed here.
checks=(
  # The Pair PCB run's worker (the long single-threaded walks add nothing here).
  "pairpcb test_pairpcb PairDriver.* pairpcb/driver_test.cpp"
  # The view's stack-up: render threads read the layer numbering while the
  # user-interface thread renumbers and the loader takes a new board's layers.
  "stackup test_view LayerStackup.* view/layer_stackup_test.cpp"
  # The main frame's pair-PCB worker: its steps on the user-interface thread
  # (the target view's progress, rebuild and fit) beside the busy flag and the
  # tool mode it writes.
  "frame test_app FramePairPcbTest.* app/frame_pair_pcb_test.cpp"
  # The design compare's worker: its tiles drawn on threads of their own while
  # the caller stops, joins and takes the result.
  "compare test_ui DesignCompareRunner.*:DesignCompareEngine.TileSizeAndThreadsChangeNothing:DesignCompareEngine.WorkersDrawingAheadOfTheJoinGiveTheOneThreadResultsInOrder:DesignCompareEngine.AStopEndsTheRunEarly ui/design_compare_engine_test.cpp"
  # The find page's search worker: it queries the design and sends its rows
  # while the page fills its grid, starts again, and stops and joins it before
  # the view or a layer goes.
  "find test_ui FindPageTest.* ui/find_page_test.cpp"
  # The layout link's ranges of children linked side by side, and the
  # connection points their walk fills afterwards.
  "link test_model BoardLinkAtScale.*:ConnectionPoint.* model/board_link_test.cpp model/connection_manager_test.cpp"
  # Component texts read in a batch and measured on threads of the batch
  # while the reading goes on.
  "labelread test_model ReadLabelStrokes.* model/label_read_test.cpp"
  # Pages made present on a thread of their own ahead of the writes, and
  # the slot pools' lock, taken and given back from several threads.
  "pages test_foundation MemoryPages.*:SlotPool.* foundation/memory_pages_test.cpp foundation/slot_pool_test.cpp"
  # Content filled a step at a time by a producer thread or by its reader,
  # whichever takes the turn.
  "fill test_foundation ArchiveMemory.FilledContent* foundation/archive_memory_test.cpp"
  # The packed document's load: power nets, the quadtree and the CAD-net link
  # on a side thread while the loading thread goes on.
  "packed test_view PackedDocument* view/packed_document_test.cpp"
  # Labels whose strokes are made at first use, by whichever draw thread
  # meets them first.
  "labels test_geometry GfxLabelStrokesLater.* geometry/gfx_line_label_test.cpp"
  "render test_render *Label*:*Thread*:*Tile* render/renderer_threads_test.cpp render/renderer_pads_test.cpp render/board_tiles_test.cpp render/renderer_nets_test.cpp render/renderer_graphics_test.cpp"
  # The board readers that parse on threads of their own.
  "allegro test_formats_allegro AllegroThreads.* formats/allegro/reader_test.cpp"
  "boardstation test_formats_boardstation MbsThreads.* formats/boardstation/threads_test.cpp"
)
files=()
programs=()
for check in "${checks[@]}"; do
  read -r _ program _ listed <<<"$check"
  read -ra listed <<<"$listed"
  files+=("${listed[@]}")
  [[ " ${programs[*]} " == *" $program "* ]] || programs+=("$program")
done
if [ "$step" != "--no-build" ]; then
  if [ ! -f build-tsan/CMakeCache.txt ]; then
    cmake -S . -B build-tsan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug "${NORVANE_LAUNCHER[@]}" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
      -DCMAKE_EXE_LINKER_FLAGS="-gz -fsanitize=thread" \
      -DNORVANE_BUILD_BENCH=OFF
  fi
  cmake -S . -B build-tsan "-DNORVANE_TEST_FILES=$(IFS=';'; echo "${files[*]}")" >/dev/null
  # The programs are built in one go and their checks then run side by
  # side: built and run one after another, the single-threaded checks left
  # the cores idle at the end of the whole test run.
  targets=()
  for program in "${programs[@]}"; do targets+=(--target "$program"); done
  cmake --build build-tsan "${targets[@]}" --parallel "$(nproc)"
fi
[ "$step" != "--build-only" ] || exit 0
# The full names of the tests a program runs with a filter, sorted.
listed_tests() {
  "$1" --gtest_list_tests "--gtest_filter=$2" | awk '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print suite $1 }' | sort
}
pids=()
for check in "${checks[@]}"; do
  read -r name program filter _ <<<"$check"
  "build-tsan/$program" "--gtest_filter=$filter" >"build-tsan/$name.log" 2>&1 &
  pids+=("$!")
done
status=0
for index in "${!checks[@]}"; do
  read -r name program filter _ <<<"${checks[$index]}"
  result=0
  wait "${pids[$index]}" || result=$?
  cat "build-tsan/$name.log"
  if [ "$result" -ne 0 ]; then
    echo "thread sanitizer check $name failed ($result)"
    status=1
  fi
  if [ -x "build/$program" ]; then
    missing=$(comm -23 <(listed_tests "build/$program" "$filter") <(listed_tests "build-tsan/$program" "$filter"))
    if [ -n "$missing" ]; then
      echo "thread sanitizer check $name leaves out tests its filter takes in; list their files in scripts/test-tsan.sh:"
      echo "$missing"
      status=1
    fi
  else
    echo "thread sanitizer check $name: build/$program is not built, so its list of tests is not compared"
  fi
done
exit "$status"
