#!/usr/bin/env python3
"""The maximum edition's generator (tools/make_max_edition.py) at its command line: a request
for help or an option it does not know writes no file, not a 33 MB source named after it."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools',
                      'make_max_edition.py')


class CommandLine(unittest.TestCase):
    def test_help_and_unknown_options_write_nothing(self):
        cases = [  # (arguments, status, what the output holds)
            (['--help'], 0, 'OUT/items.txt [--text-bytes N]'),
            (['-h'], 0, 'OUT/items.txt [--text-bytes N]'),
            (['--text-bytes', '0'], 1, 'usage:'),
            (['-o', 'items.txt'], 1, 'usage:'),
            ([], 1, 'usage:'),
        ]
        for args, status, said in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as folder:
                run = subprocess.run([sys.executable, '-B', SCRIPT] + args, cwd=folder,
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(said, run.stdout + run.stderr)
                self.assertEqual(os.listdir(folder), [])


if __name__ == '__main__':
    unittest.main()
