# The UI kit's message benchmarks run beside the same sends and posts done
# with GLib's main context (Debian libglib2.0-dev) when that is installed.
# GLib is linked into this benchmark only; without it the GLib benchmarks
# report themselves skipped.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(NORVANE_GLIB glib-2.0)
endif()
if(NORVANE_GLIB_FOUND)
  target_include_directories(bench_${tname} SYSTEM PRIVATE ${NORVANE_GLIB_INCLUDE_DIRS})
  target_link_libraries(bench_${tname} PRIVATE ${NORVANE_GLIB_LINK_LIBRARIES})
  target_compile_definitions(bench_${tname} PRIVATE NORVANE_HAVE_GLIB=1)
endif()
