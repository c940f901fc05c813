# wxWidgets 3.2 on GTK 3 (Debian libwxgtk3.2-dev) and GDK for the X
# connection's round trips and screen reads. Public: only the norvane program
# and gui's own tests and benchmark link this library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NORVANE_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_include_directories(norvane_gui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(norvane_gui PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(norvane_gui PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(norvane_gui PUBLIC ${wxWidgets_LIBRARIES} PkgConfig::NORVANE_GTK3)
