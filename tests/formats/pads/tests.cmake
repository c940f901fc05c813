# The writer's end-to-end test reads the exchange-format sample board.
target_link_libraries(test_formats_pads PRIVATE norvane_formats_qea)
