# The Segment-mode peer: SQLite (Debian libsqlite3-dev) sums the same
# segment rows by net in the benchmark's process. Linked into this benchmark
# only.
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_${tname} PRIVATE SQLite::SQLite3)
# The KiCad peer runs bench/ui/kicad_net_lengths.py with Debian's pcbnew
# module (package kicad, for this benchmark only) in its own process.
target_compile_definitions(bench_${tname} PRIVATE NORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The layer gallery's peer draws its icons straight with cairo (Debian
# libcairo2-dev, which the platform layer links already).
pkg_check_modules(NORVANE_BENCH_UI_CAIRO REQUIRED cairo)
target_include_directories(bench_${tname} SYSTEM PRIVATE ${NORVANE_BENCH_UI_CAIRO_INCLUDE_DIRS})
target_link_libraries(bench_${tname} PRIVATE ${NORVANE_BENCH_UI_CAIRO_LINK_LIBRARIES})
