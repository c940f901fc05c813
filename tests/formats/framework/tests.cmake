# The arc round trip writes with every board writer and reads back with the
# reader of each format; the ".qea" exchange file is read through the test
# converter from the writer's layout to the reader's.
target_link_libraries(test_${tname} PRIVATE norvane_formats_pads norvane_formats_qea norvane_formats_boardstation)
target_sources(test_${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests/formats/qea/qea_export_converter.cpp)
