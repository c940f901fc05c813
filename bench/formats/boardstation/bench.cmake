# The BoardStation reader is measured beside the ".qea" reader on the same
# board, in the same run.
target_link_libraries(bench_${tname} PRIVATE norvane_formats_qea)
