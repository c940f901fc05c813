#!/usr/bin/env python3
"""Self-test of the shared glyph fitter: python3 tools/glyphs/test_fit_glyphs.py"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fit_glyphs as fit  # noqa: E402

SQUARE = [[(0, 0), (10, 0), (10, 10), (0, 10), (0, 0)]]
ARC = [[(0, 0), (3, 4), (5, 5), (7, 4), (10, 0)]]


class FitTest(unittest.TestCase):
    def test_split_keeps_shape_and_order(self):
        p = fit.fit([[(0, 0), (10, 0)]], 3)
        self.assertEqual(fit.segment_count(p), 3)
        self.assertEqual(p[0][0], (0, 0))
        self.assertEqual(p[0][-1], (10, 0))
        self.assertTrue(all(y == 0 for _, y in p[0]))

    def test_merge_removes_the_least_visible_vertex(self):
        p = fit.fit([[(0, 0), (5, 1), (10, 0), (10, 10)]], 2)
        self.assertEqual(p, [[(0, 0), (10, 0), (10, 10)]])

    def test_merge_keeps_the_extreme_points(self):
        p = fit.fit(ARC, 2)
        self.assertEqual(fit.bbox(p), (0, 10, 0, 5))

    def test_polyline_count(self):
        p = fit.fit(SQUARE, 4, n_polylines=2)
        self.assertEqual(len(p), 2)
        self.assertEqual(fit.segments(p), fit.segments(SQUARE))
        joined = fit.set_polyline_count([[(0, 0), (1, 0)], [(1, 0), (1, 1)]], 1)
        self.assertEqual(joined, [[(0, 0), (1, 0), (1, 1)]])

    def test_box(self):
        p = fit.fit(SQUARE, 4, box=(2, 12, 3, 8))
        self.assertEqual(fit.bbox(p), (2, 12, 3, 8))

    def test_impossible_targets_fail_loudly(self):
        with self.assertRaises(fit.FitError):
            fit.fit([[(0, 0), (1, 0)]], 3)
        with self.assertRaises(fit.FitError):
            fit.set_polyline_count([[(0, 0), (1, 0)], [(5, 5), (6, 5)]], 1)

    def test_strokes_of(self):
        segs = [((0, 0), (1, 0)), ((1, 0), (1, 1)), ((5, 5), (6, 5))]
        self.assertEqual(fit.strokes_of(segs), [[(0, 0), (1, 0), (1, 1)], [(5, 5), (6, 5)]])

    def test_piecewise(self):
        f = fit.piecewise([(16, 2), (9, 10), (-12, 55)])
        self.assertEqual(f(9), 10)
        self.assertEqual(f(-12), 55)
        self.assertEqual(f(16), 2)


if __name__ == '__main__':
    unittest.main()
