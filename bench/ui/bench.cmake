# The Segment-mode peer: SQLite (Debian libsqlite3-dev) sums the same
# segment rows by net in the benchmark's process. Linked into this benchmark
# only.
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_${tname} PRIVATE SQLite::SQLite3)
# The KiCad peer runs bench/ui/kicad_net_lengths.py with Debian's pcbnew
# module (package kicad, for this benchmark only) in its own process.
target_compile_definitions(bench_${tname} PRIVATE NORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
