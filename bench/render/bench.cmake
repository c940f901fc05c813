# The rasteriser benchmark runs beside the same drawing done with cairo
# (Debian libcairo2-dev) when that is installed. cairo is linked into this
# benchmark only, never into the program; without it the cairo benchmarks
# report themselves skipped.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(NORVANE_CAIRO cairo)
endif()
if(NORVANE_CAIRO_FOUND)
  target_include_directories(bench_${tname} SYSTEM PRIVATE ${NORVANE_CAIRO_INCLUDE_DIRS})
  target_link_libraries(bench_${tname} PRIVATE ${NORVANE_CAIRO_LINK_LIBRARIES})
  target_compile_definitions(bench_${tname} PRIVATE NORVANE_HAVE_CAIRO=1)
endif()
# The whole-board benchmark draws the synthetic board of tools/common.
target_link_libraries(bench_${tname} PRIVATE norvane_tool_board)
