# The Segment-mode peer: SQLite (Debian libsqlite3-dev) sums the same
# segment rows by net in the benchmark's process. Linked into this benchmark
# only.
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_${tname} PRIVATE SQLite::SQLite3)
