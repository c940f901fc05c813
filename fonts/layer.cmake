# Glyph tables hold exact decimals and the font code's results are compared
# bit for bit: no fused multiply-add contraction anywhere in this layer.
target_compile_options(norvane_${tname} PRIVATE -ffp-contract=off)
