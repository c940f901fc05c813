# The drawing comparison reads the pictures rsvg-convert renders (PNG) with
# cairo (Debian libcairo2-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(NORVANE_TEST_CAIRO REQUIRED cairo)
target_include_directories(test_${tname} SYSTEM PRIVATE ${NORVANE_TEST_CAIRO_INCLUDE_DIRS})
target_link_libraries(test_${tname} PRIVATE ${NORVANE_TEST_CAIRO_LINK_LIBRARIES})
# The tile test draws the synthetic board of tools/common.
target_link_libraries(test_${tname} PRIVATE norvane_tool_board)
# The ODB++ names test reads the job as the tools do.
target_link_libraries(test_${tname} PRIVATE norvane_tool_read)
