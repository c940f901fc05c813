# Run by KLayout in batch mode: writes a small library with KLayout's own
# GDSII writer, for the reader's fixture saved by a third party.
#
#   klayout -b -r tools/gds/klayout_fixture.py -rd out=klayout_saved.gds
import pya

layout = pya.Layout()
layout.dbu = 0.001
l1 = layout.layer(1, 0)
l2 = layout.layer(2, 0)
l3 = layout.layer(3, 1)
l5 = layout.layer(5, 0)

leaf = layout.create_cell("KLEAF")
leaf.shapes(l1).insert(pya.Box(0, 0, 5000, 2000))
leaf.shapes(l2).insert(pya.Polygon([pya.Point(0, 0), pya.Point(3000, 0), pya.Point(0, 3000)]))
leaf.shapes(l3).insert(pya.Path([pya.Point(0, 0), pya.Point(4000, 0), pya.Point(4000, 3000)], 200))
leaf.shapes(l5).insert(pya.Text("K", pya.Trans(pya.Point(1000, 1000))))

top = layout.create_cell("KTOP")
top.shapes(l1).insert(pya.Box(-5000, -30000, 80000, -29000))
top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(pya.Trans.R90, pya.Point(10000, 0))))
top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(pya.Trans.M0, pya.Point(0, 20000))))
top.insert(pya.CellInstArray(leaf.cell_index(), pya.ICplxTrans(2.0, 45, False, 60000, 0)))
# The arrays in structures of their own, so that their boxes are compared.
plain = layout.create_cell("KARRAY")
plain.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(pya.Point(1000, 0)), pya.Vector(6000, 0),
                               pya.Vector(0, 4000), 5, 3))
top.insert(pya.CellInstArray(plain.cell_index(), pya.Trans(pya.Point(30000, 0))))
# An array whose first step runs along -y: columns and rows change roles.
turned = layout.create_cell("KARRAY_M90")
turned.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(pya.Trans.M90, pya.Point(0, 0)),
                                pya.Vector(0, -5000), pya.Vector(7000, 0), 2, 4))
top.insert(pya.CellInstArray(turned.cell_index(), pya.Trans(pya.Point(0, -20000))))
layout.write(out)
