# The net-length engine's shortest lengths beside networkx's Dijkstra on the
# dumped trace graphs of the oracle test's boards.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME net_length_networkx
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/net_length_networkx.py
                   $<TARGET_FILE:test_ui> ${CMAKE_BINARY_DIR}/testwork/net_length_networkx)
  set_tests_properties(net_length_networkx PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The browser's saved-list golden file read back by Python's csv module as a
# spreadsheet import would (tab delimiter, Windows-1252): every cell whole.
if(Python3_FOUND)
  add_test(NAME browser_list_csv
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/browser_list_csv.py
                   ${CMAKE_SOURCE_DIR}/tests/ui/data/browser_parts_list.txt)
endif()

# The part list: its saved-report golden files read back by Python's csv
# module (tab delimiter), and the grouped report of a seeded 5,000-part board
# beside SQLite's GROUP BY over the same rows (Python's sqlite3 module).
if(Python3_FOUND)
  add_test(NAME part_list_csv
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/part_list_csv.py ${CMAKE_SOURCE_DIR}/tests/ui/data)
  add_test(NAME part_list_sqlite
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/part_list_sqlite.py
                   $<TARGET_FILE:test_ui> ${CMAKE_BINARY_DIR}/testwork/part_list_sqlite)
endif()

# The net-length page's saved-report golden files read back by Python's csv
# module (tab delimiter): no index column, whole rows, totals that add up.
if(Python3_FOUND)
  add_test(NAME net_length_report_csv
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/net_length_report_csv.py
                   ${CMAKE_SOURCE_DIR}/tests/ui/data/net_length_report.txt
                   ${CMAKE_SOURCE_DIR}/tests/ui/data/net_length_report_layers.txt)
endif()

# The settings file the options frame's OK writes, read back by Python's
# configparser as another INI reader would.
if(Python3_FOUND)
  add_test(NAME options_settings_configparser
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/options_settings_configparser.py
                   $<TARGET_FILE:test_ui> ${CMAKE_BINARY_DIR}/testwork/options_settings_configparser)
endif()

# The Compare page's saved-report golden file read back by Python's csv
# module (tab delimiter): titles and whole rows.
if(Python3_FOUND)
  add_test(NAME compare_report_csv
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/compare_report_csv.py
                   ${CMAKE_SOURCE_DIR}/tests/ui/data/compare_differences.txt)
endif()

# The design compare's difference area beside ImageMagick's count of the
# differing pixels of boardpng's pictures of the same layer.
if(Python3_FOUND)
  add_test(NAME compare_check
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/compare_check.py $<TARGET_FILE:test_ui>
                   $<TARGET_FILE:boardpng> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/testwork/compare_check)
  set_tests_properties(compare_check PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The find page's saved-results golden file read back by Python's csv
# module (tab delimiter): the status, group and result rows whole.
if(Python3_FOUND)
  add_test(NAME find_results_csv
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/find_results_csv.py
                   ${CMAKE_SOURCE_DIR}/tests/ui/data/find_results.txt)
endif()
