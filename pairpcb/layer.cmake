# --- Until the design view exists, the engine takes the board model and the
# readers' progress message from below it directly; the .qea reader serves
# the command-line tool and the tests. ---
target_link_libraries(norvane_${tname} PUBLIC norvane_model norvane_formats_framework norvane_formats_qea)
# --- end ---
