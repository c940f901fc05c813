# The process-level rows run boardinfo (found beside the benchmark in the
# build folder) on an ODB++ job and on a Gerber file of one flash.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/boardinfo/CMakeLists.txt)
  add_dependencies(bench_${tname} boardinfo)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/boardpng/CMakeLists.txt)
  add_dependencies(bench_${tname} boardpng)
endif()
# The real ODB++ job of the process rows, found beside the benchmark.
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/formats/manufacturing/data/odb/kicad_video.tgz)
  configure_file(${CMAKE_SOURCE_DIR}/tests/formats/manufacturing/data/odb/kicad_video.tgz
                 ${CMAKE_BINARY_DIR}/bench_data/kicad_video.tgz COPYONLY)
endif()
