# The offset benchmark runs beside the same offset done by the Clipper
# library when that is installed (Debian: libpolyclipping-dev). It is linked
# into this benchmark only, never into the program; without it that one
# benchmark reports itself skipped.
find_path(NORVANE_POLYCLIPPING_INCLUDE clipper.hpp PATH_SUFFIXES polyclipping)
find_library(NORVANE_POLYCLIPPING_LIB polyclipping)
if(NORVANE_POLYCLIPPING_INCLUDE AND NORVANE_POLYCLIPPING_LIB)
  target_include_directories(bench_${tname} SYSTEM PRIVATE ${NORVANE_POLYCLIPPING_INCLUDE})
  target_link_libraries(bench_${tname} PRIVATE ${NORVANE_POLYCLIPPING_LIB})
  target_compile_definitions(bench_${tname} PRIVATE NORVANE_HAVE_POLYCLIPPING=1)
endif()
