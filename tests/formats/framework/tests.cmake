# The arc round trip writes with every board writer and reads back with the
# reader of each format.
target_link_libraries(test_${tname} PRIVATE norvane_formats_pads norvane_formats_qea norvane_formats_boardstation)
