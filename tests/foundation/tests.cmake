# A program that packages are built behind and run as a subprocess.
add_executable(package_probe ${CMAKE_SOURCE_DIR}/tests/support/package_probe.cpp)
target_compile_options(package_probe PRIVATE ${NORVANE_WARNINGS})
target_link_libraries(package_probe PRIVATE norvane_foundation)
add_dependencies(test_${tname} package_probe)
target_compile_definitions(test_${tname} PRIVATE PACKAGE_PROBE_PATH="$<TARGET_FILE:package_probe>")
