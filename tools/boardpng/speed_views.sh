#!/bin/sh
# The 27 pictures the drawing speed work is checked against: the synthetic
# boards of about 10k, 100k and 500k objects, each at fit view, 4x and 10x
# about the centre, drawn on four tiles, on one tile, and on four tiles with
# the 5000-pin net's overlay. Any change to the drawing code must leave every
# picture byte for byte as it was:
#
#   tools/boardpng/speed_views.sh build/tools/boardpng/boardpng OUTDIR > sums
#   (before and after the change), then diff the two sums.
set -eu
boardpng=$1
out=$2
mkdir -p "$out"
for n in 10000 100000 500000; do
  for zoom in 1 4 10; do
    "$boardpng" --synthetic "$n" --zoom "$zoom" --tiles 4 -o "$out/b${n}_z${zoom}_t4.png"
    "$boardpng" --synthetic "$n" --zoom "$zoom" --tiles 1 -o "$out/b${n}_z${zoom}_t1.png"
    "$boardpng" --synthetic "$n" --zoom "$zoom" --tiles 4 --net BIG -o "$out/b${n}_z${zoom}_net.png"
  done
done
cd "$out" && sha256sum b*.png
