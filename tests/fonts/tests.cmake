target_compile_options(test_${tname} PRIVATE -ffp-contract=off)
