# The gui tests need an X server: they carry the label gui, which the plain
# test run leaves out and scripts/test.sh runs with a display each.
list(APPEND extra_test_properties LABELS gui)
# A window test also fails on what GTK, Gdk, GLib, pixman or wx print while
# it runs: a warning or critical, a BUG line, an assertion or a debug
# message each tells of a window laid out or driven wrongly, which the
# test's own checks may not see. The rule is stderr_faults.txt's, the same
# the python suites read (it says how a GLib line with no domain is caught).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/stderr_faults.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/gui/stderr_faults.txt stderr_rule REGEX "^[^#]")
list(LENGTH stderr_rule stderr_rules)
if(NOT stderr_rules EQUAL 1)
  message(FATAL_ERROR "tests/gui/stderr_faults.txt: ${stderr_rules} patterns, one expected")
endif()
list(APPEND extra_test_properties FAIL_REGULAR_EXPRESSION "${stderr_rule}")
# Each test starts through own-display.sh: with NORVANE_OWN_DISPLAY set it
# gets an X server of its own, so scripts/test.sh runs them side by side;
# without it they run on the caller's display, one at a time.
set_property(TARGET test_gui PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/own-display.sh)
# The screenshots use the application's own message box.
target_link_libraries(test_gui PRIVATE norvane_app)
# The main frame's view shows the painter's sample picture, which
# painter_sampler writes into the build folder first.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/painter_sampler/CMakeLists.txt)
  add_test(NAME gui_painter_sample COMMAND painter_sampler ${CMAKE_BINARY_DIR}/gui_painter_sample.png)
  set_tests_properties(gui_painter_sample PROPERTIES FIXTURES_SETUP gui_painter_sample)
  list(APPEND extra_test_properties FIXTURES_REQUIRED gui_painter_sample)
endif()
# The stderr rule read by CMake's and Python's regex engines against its
# table of lines (test_gui reads it with C++'s).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME gui_stderr_rule
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gui/stderr_faults_test.py ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR}/testwork/gui_stderr_rule)
# The program end to end: "-sharepkg" on each readable kind of board, then
# a package started under Xvfb.
if(TARGET norvane)
  add_test(NAME gui_package_end_to_end
           COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/gui/package_end_to_end.py
                   $<TARGET_FILE:norvane> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/testwork/package_end_to_end)
  set_tests_properties(gui_package_end_to_end PROPERTIES LABELS gui TIMEOUT 600)
endif()
# A user's first minutes in the program: packages of four boards started
# under openbox and driven with xdotool's pointer and keys, each step
# checked on the screen; a picture per step stays in the scratch folder.
# Each session is a test of its own, on an X server of its own (xdotool
# moves the real pointer), so the sessions run side by side.
# Their waits are a user's (a picture settles within seconds at the
# program's real speed), so they run in the plain build; the sanitizer
# build checks the same code's memory through the other window tests.
set(USER_END_TO_END_SESSIONS odb odbpane pads compare grid strokes dialogs qea gerber stackup model)
# Modal windows: who owns a box, and nothing under a modal takes input.
list(APPEND USER_END_TO_END_SESSIONS modals)
# The ribbon tab after each command; key-in letters, strokes and the pan cursor.
list(APPEND USER_END_TO_END_SESSIONS tabs keys)
if(TARGET norvane AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  foreach(session ${USER_END_TO_END_SESSIONS})
    add_test(NAME gui_user_end_to_end_${session}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/own-display.sh python3 ${CMAKE_SOURCE_DIR}/tests/gui/user_end_to_end.py
                     $<TARGET_FILE:norvane> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/testwork/user_end_to_end/${session}
                     ${session})
    set_tests_properties(gui_user_end_to_end_${session} PROPERTIES LABELS gui TIMEOUT 900
                         ENVIRONMENT NORVANE_OWN_DISPLAY=1)
  endforeach()
endif()
# The start page with "Do not show page on startup" ticked: a package
# started under openbox shows no page, a real click closing the last
# document brings it back with the box as the settings in force have it,
# and clicks on the box tick and untick it in the settings file.
if(TARGET norvane AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  add_test(NAME gui_start_page_end_to_end
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/own-display.sh python3 ${CMAKE_SOURCE_DIR}/tests/gui/start_page_end_to_end.py
                   $<TARGET_FILE:norvane> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/testwork/start_page_end_to_end)
  set_tests_properties(gui_start_page_end_to_end PROPERTIES LABELS gui TIMEOUT 600 ENVIRONMENT NORVANE_OWN_DISPLAY=1)
endif()
# The window against boardpng for a board of each reader family, and a PDF
# printed from the program against boardpng's layers. Each starts its own X
# server with a window manager.
# boardpng comes with tools/, added after the tests.
if(TARGET norvane AND EXISTS ${CMAKE_SOURCE_DIR}/tools/boardpng/CMakeLists.txt)
  add_test(NAME gui_view_vs_board_picture
           COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/gui/view_vs_board_picture.py
                   $<TARGET_FILE:norvane> $<TARGET_FILE:boardpng> ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/testwork/view_vs_board_picture)
  add_test(NAME gui_print_pdf_end_to_end
           COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/gui/print_pdf_end_to_end.py
                   $<TARGET_FILE:norvane> $<TARGET_FILE:boardpng> ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/testwork/print_pdf_end_to_end)
  set_tests_properties(gui_view_vs_board_picture gui_print_pdf_end_to_end PROPERTIES LABELS gui TIMEOUT 900
                       SKIP_RETURN_CODE 77)
endif()
