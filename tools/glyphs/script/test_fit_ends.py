#!/usr/bin/env python3
"""Self-test of the constrained fitter: python3 tools/glyphs/script/test_fit_ends.py"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fit_ends as fe  # noqa: E402
import vf_doc  # noqa: E402

ALL = list(range(0, 80))
EVEN = list(range(0, 80, 2))
ARC = [[(0.0, 0.0), (3.0, 4.0), (5.0, 5.0), (7.0, 4.0), (10.0, 0.0)]]


class FitEndsTest(unittest.TestCase):
    def test_every_number_is_met(self):
        p = fe.fit_ends(ARC, 7, 2, (10, 30, 20, 40), ALL, EVEN, [((10, 20), (18, 40)), ((22, 40), (30, 20))])
        self.assertEqual(fe.fit.segment_count(p), 7)
        self.assertEqual([(q[0], q[-1]) for q in p], [((10, 20), (18, 40)), ((22, 40), (30, 20))])
        self.assertEqual(fe.fit.bbox(p), (10, 30, 20, 40))
        self.assertTrue(all(y % 2 == 0 for q in p for _, y in q))

    def test_two_strokes_are_read_as_two(self):
        # cutting one stroke in two must not leave the parts joined end to start
        p = fe.fit_ends(ARC, 3, 2, (0, 20, 0, 10), ALL, ALL)
        self.assertNotEqual(p[0][-1], p[1][0])

    def test_fixed_polylines_stay_and_count(self):
        dot = [(5, 5), (4, 4), (5, 3), (6, 4), (5, 5)]
        p = fe.fit_ends(ARC, 8, 2, (0, 20, 0, 10), ALL, ALL, [((0, 0), (20, 0)), ((5, 5), (5, 5))], {1: dot})
        self.assertEqual(p[1], dot)
        self.assertEqual(fe.fit.segment_count(p), 8)

    def test_companion_of_a_stroke_drawn_twice(self):
        p = fe.fit_ends(ARC, 8, 2, (0, 20, 0, 10), ALL, ALL, [((0, 0), (20, 0))] * 2)
        self.assertEqual([(q[0], q[-1]) for q in p], [((0, 0), (20, 0))] * 2)
        self.assertNotEqual(p[0], p[1])

    def test_impossible_targets_fail_loudly(self):
        with self.assertRaises(fe.FitError):
            fe.fit_ends([[(0, 0), (1, 0)]], 5, 1, (0, 1, 0, 0), ALL, ALL)

    def test_stored_decimals(self):
        self.assertEqual(vf_doc.decimal4(36, 66, cut=True), '0.5454')
        self.assertEqual(vf_doc.decimal4(36, 66), '0.5455')
        self.assertEqual(vf_doc.stored_text(19, 76, {}), '0.25')
        self.assertEqual(vf_doc.stored_text(0, 76, {}), '0.0')
        self.assertEqual(vf_doc.stored_text(64, 76, {64: '0.8420'}), '0.842')


if __name__ == '__main__':
    unittest.main()
