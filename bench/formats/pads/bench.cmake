# The process-level comparison runs boardinfo on the generated board.
if(TARGET boardinfo OR EXISTS ${CMAKE_SOURCE_DIR}/tools/boardinfo/CMakeLists.txt)
  add_dependencies(bench_${tname} boardinfo)
  target_compile_definitions(bench_${tname} PRIVATE NORVANE_BOARDINFO="$<TARGET_FILE:boardinfo>")
endif()
