# The writer's tests also read a board from a ".qea" fixture.
target_link_libraries(test_${tname} PRIVATE norvane_formats_qea)
