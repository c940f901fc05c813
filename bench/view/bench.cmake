# The view's paint runs beside the renderer drawing the same kind of board
# without the view (tools/common's tiled frame), as its peer.
target_link_libraries(bench_${tname} PRIVATE norvane_tool_board)
