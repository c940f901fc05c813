# The peer draws with cairo into a GTK 3 drawing area (GTK comes with gui).
target_include_directories(bench_gui PRIVATE ${CMAKE_SOURCE_DIR})
# The snapshot benchmark runs the view layer's screen capture.
target_link_libraries(bench_gui PRIVATE norvane_view)
# The display dialog's Colors page and the review page shown through the
# presenter (the ui layer).
target_link_libraries(bench_gui PRIVATE norvane_ui)
