# The process-level rows run boardinfo (found beside the benchmark in the
# build folder) on an ODB++ job and on a Gerber file of one flash.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/boardinfo/CMakeLists.txt)
  add_dependencies(bench_${tname} boardinfo)
endif()
