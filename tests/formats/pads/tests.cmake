# The writer's end-to-end tests read the exchange-format sample board and
# the BoardStation sample design.
target_link_libraries(test_formats_pads PRIVATE norvane_formats_qea norvane_formats_boardstation)
