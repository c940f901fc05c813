# Helpers that turn the folder layout into targets.
#
# norvane_layer(<folder> <lower layers...>) makes the static library
# norvane_<folder> from every .cpp below <folder>/ (formats/<family>/ included).
# Sources are globbed so that adding a file needs no edit here.

set(NORVANE_LAYERS "" CACHE INTERNAL "")

set(NORVANE_WARNINGS -Wall -Wextra)

function(norvane_layer name)
  set(dir ${CMAKE_SOURCE_DIR}/${name})
  string(REPLACE "/" "_" tname ${name})
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(deps "")
  foreach(dep ${ARGN})
    string(REPLACE "/" "_" dname ${dep})
    if(TARGET norvane_${dname})
      list(APPEND deps norvane_${dname})
    endif()
  endforeach()
  if(srcs)
    add_library(norvane_${tname} STATIC ${srcs})
    target_include_directories(norvane_${tname} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(norvane_${tname} PRIVATE ${NORVANE_WARNINGS})
    target_link_libraries(norvane_${tname} PUBLIC ${deps})
    # Optional per-layer additions (extra packages, per-file flags).
    if(EXISTS ${dir}/layer.cmake)
      include(${dir}/layer.cmake)
    endif()
  else()
    add_library(norvane_${tname} INTERFACE)
    target_include_directories(norvane_${tname} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(norvane_${tname} INTERFACE ${deps})
  endif()
  set(NORVANE_LAYERS ${NORVANE_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# NORVANE_TEST_PARTS > 0 registers each test program as that many parts
# instead of one test per case (the sanitizer build: see
# scripts/test-sanitizers.sh). The programs named in NORVANE_TESTS_ONE_BY_ONE
# keep one process per case: their tests share state of the user-interface
# kit that a process carries from one test to the next.
set(NORVANE_TEST_PARTS 0 CACHE STRING "Processes per test program (0: one per test case)")
set(NORVANE_TESTS_ONE_BY_ONE app gui CACHE STRING "Test programs always run one case per process")
# NORVANE_TEST_FILES, when set, makes each test program of only the files
# listed (paths below tests/) and leaves out a program none of whose files is
# listed: the thread-sanitizer build runs a few suites of ten programs, and
# compiling every test file of those programs under its instrumentation cost
# more than the rest of that build (see scripts/test-tsan.sh).
set(NORVANE_TEST_FILES "" CACHE STRING "Test sources to build, below tests/ (empty: all)")

# tests/<folder>/**/*.cpp -> one GoogleTest executable per layer.
function(norvane_tests)
  foreach(name ${NORVANE_LAYERS})
    set(dir ${CMAKE_SOURCE_DIR}/tests/${name})
    string(REPLACE "/" "_" tname ${name})
    if(NOT EXISTS ${dir})
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NORVANE_TEST_FILES)
      set(listed "")
      foreach(file ${NORVANE_TEST_FILES})
        if(file MATCHES "^${name}/[^/]+" AND EXISTS ${CMAKE_SOURCE_DIR}/tests/${file})
          list(APPEND listed ${CMAKE_SOURCE_DIR}/tests/${file})
        elseif(NOT EXISTS ${CMAKE_SOURCE_DIR}/tests/${file})
          message(FATAL_ERROR "NORVANE_TEST_FILES names tests/${file}, which is not there")
        endif()
      endforeach()
      set(srcs ${listed})
    endif()
    if(NOT srcs)
      continue()
    endif()
    # The checkout's paths go into one generated file, not into -D flags, so
    # the other objects do not depend on where the checkout is (ccache hits in
    # a fresh clone); test_paths.h is forced in by its relative name for the
    # same reason.
    set(paths_src ${CMAKE_BINARY_DIR}/testpaths/${tname}_paths.cpp)
    file(CONFIGURE OUTPUT ${paths_src} CONTENT
"extern \"C\" const char* norvane_test_data_dir() { return \"${CMAKE_SOURCE_DIR}/tests/${name}/data\"; }
extern \"C\" const char* norvane_source_dir() { return \"${CMAKE_SOURCE_DIR}\"; }
")
    add_executable(test_${tname} ${srcs} ${paths_src})
    target_compile_options(test_${tname} PRIVATE ${NORVANE_WARNINGS})
    target_include_directories(test_${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_${tname} PRIVATE norvane_${tname} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(test_${tname} PRIVATE -include support/test_paths.h)
    # tests.cmake may add properties of every test (labels) to this list.
    set(extra_test_properties "")
    if(EXISTS ${dir}/tests.cmake)
      include(${dir}/tests.cmake)
    endif()
    if(NORVANE_TEST_PARTS GREATER 0 AND NOT tname IN_LIST NORVANE_TESTS_ONE_BY_ONE)
      # A few processes per program, each running every n-th test: see
      # tests/support/run_test_part.py.
      find_package(Python3 REQUIRED COMPONENTS Interpreter)
      math(EXPR last "${NORVANE_TEST_PARTS} - 1")
      foreach(part RANGE 0 ${last})
        add_test(NAME test_${tname}_part${part}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/run_test_part.py
                         $<TARGET_FILE:test_${tname}> ${part} ${NORVANE_TEST_PARTS})
        set_tests_properties(test_${tname}_part${part} PROPERTIES
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/testwork/${tname}
          ENVIRONMENT "NORVANE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/${name}/data" ${extra_test_properties})
      endforeach()
    else()
      gtest_discover_tests(test_${tname} DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/testwork/${tname}
        PROPERTIES ENVIRONMENT "NORVANE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/${name}/data" ${extra_test_properties})
    endif()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testwork/${tname})
  endforeach()
endfunction()

# bench/<folder>/**/*.cpp -> one Google Benchmark executable per layer.
function(norvane_benchmarks)
  # benchmarks: every benchmark program, built (not run) by the test
  # command so that a row that no longer compiles fails it.
  add_custom_target(benchmarks)
  foreach(name ${NORVANE_LAYERS})
    set(dir ${CMAKE_SOURCE_DIR}/bench/${name})
    string(REPLACE "/" "_" tname ${name})
    if(NOT EXISTS ${dir})
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    add_executable(bench_${tname} ${srcs})
    add_dependencies(benchmarks bench_${tname})
    target_compile_options(bench_${tname} PRIVATE ${NORVANE_WARNINGS})
    # A folder with its own main.cpp sets the process up as its program
    # does before the rows run; the others take the library's main.
    if(EXISTS ${dir}/main.cpp)
      target_link_libraries(bench_${tname} PRIVATE norvane_${tname} benchmark::benchmark)
    else()
      target_link_libraries(bench_${tname} PRIVATE norvane_${tname} benchmark::benchmark benchmark::benchmark_main)
    endif()
    # Benchmarks that time other programs start them through peakrun (found
    # beside them in the build folder), so a child's peak memory is its own.
    if(EXISTS ${CMAKE_SOURCE_DIR}/tools/peakrun/CMakeLists.txt)
      add_dependencies(bench_${tname} peakrun)
    endif()
    if(EXISTS ${dir}/bench.cmake)
      include(${dir}/bench.cmake)
    endif()
  endforeach()
endfunction()
