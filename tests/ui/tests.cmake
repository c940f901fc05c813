# The net-length engine's shortest lengths beside networkx's Dijkstra on the
# dumped trace graphs of the oracle test's boards.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME net_length_networkx
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/ui/net_length_networkx.py
                   $<TARGET_FILE:test_ui> ${CMAKE_BINARY_DIR}/testwork/net_length_networkx)
  set_tests_properties(net_length_networkx PROPERTIES SKIP_RETURN_CODE 77)
endif()
