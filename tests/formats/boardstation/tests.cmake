# The writer's tests also read boards from a ".qea" fixture and from
# third-party PADS files.
target_link_libraries(test_${tname} PRIVATE norvane_formats_qea norvane_formats_pads)
