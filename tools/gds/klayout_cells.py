# Run by KLayout in batch mode: one line per cell of a GDSII file, as
# KLayout reads it, for compare_klayout.py.
#
#   klayout -b -r tools/gds/klayout_cells.py -rd src=FILE.gds
#
# Lines: "dbu <micrometres>", then per cell
#   cell NAME boundaries N paths N texts N placements N box L B R T halfwidth W
# with placements the elements its references place (an n x m array n * m),
# the box in database units over every layer that holds more than
# texts (KLayout boxes a text as a point) and W the largest half width of a
# path with round ends; then per layer of the top cells, flattened through
# every reference and array element,
#   flat LAYER_DATATYPE shapes N texts N
import pya

layout = pya.Layout()
layout.read(src)
print("dbu %.17g" % layout.dbu)
shape_layers = set()
for cell in layout.each_cell():
    for li in layout.layer_indexes():
        for s in cell.shapes(li).each():
            if not s.is_text():
                shape_layers.add(li)
for cell in layout.each_cell():
    boundaries = paths = texts = 0
    half = 0
    for li in layout.layer_indexes():
        for s in cell.shapes(li).each():
            if s.is_text():
                texts += 1
            elif s.is_path():
                paths += 1
                if s.round_path:
                    half = max(half, s.path_width / 2)
            elif s.is_box() or s.is_polygon() or s.is_simple_polygon():
                boundaries += 1
    box = pya.Box()
    for li in shape_layers:
        box += cell.bbox_per_layer(li)
    placements = sum(inst.na * inst.nb if inst.is_regular_array() else 1 for inst in cell.each_inst())
    print("cell %s boundaries %d paths %d texts %d placements %d box %d %d %d %d halfwidth %g" %
          (cell.name, boundaries, paths, texts, placements, box.left, box.bottom, box.right, box.top, half))

flat = {}
for top in layout.top_cells():
    for li in layout.layer_indexes():
        it = top.begin_shapes_rec(li)
        while not it.at_end():
            info = layout.get_info(li)
            key = "%d_%d" % (info.layer, info.datatype)
            counts = flat.setdefault(key, [0, 0])
            counts[1 if it.shape().is_text() else 0] += 1
            it.next()
for key in sorted(flat):
    print("flat %s shapes %d texts %d" % (key, flat[key][0], flat[key][1]))
