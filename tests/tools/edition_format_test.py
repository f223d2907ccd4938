#!/usr/bin/env python3
"""The Python side of the edition format (tools/edition_format.py): its own cases, and the
texts it makes of a source held against the files the edition tool builds from the same
source, so the scripts and the tool cannot drift apart.

usage: edition_format_test.py [path/to/kvmr-edition]   (without it the cross-check is skipped)
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import edition_format as fmt  # noqa: E402

TOOL = None

SOURCE = '''# items of every shape the text has
item
name: ACME CO
line: 12 MAIN ST
line: SUITE 2
city: BOSTON
state: MA
zip: 02101
phone: (617) 555-0100
phone: (617) 555-0101 (CS)
keywords: BOOKSTORE PUBLISHER
end

item
name: KELP CLUB
country: NEW ZEALAND
keywords: CLUB
end

item
name: NOWHERE
keywords: ZINE
end

item
name: LONG KEYWORDS
line: 1 ELM ST
phone: 555-0199
keywords: AAAAAAAAAAAAAAAAAAAA BBBBBBBBBBBBBBBBBBBBBBB CCCCCCCCCCCCCCCCCCCCCCCC DDDD
end
'''


class Texts(unittest.TestCase):
    def test_wrap_keywords(self):
        cases = [
            ([], []),
            (['A'], ['A']),
            (['A' * 20, 'B' * 23], ['A' * 20 + ' ' + 'B' * 23]),  # exactly 44
            (['A' * 20, 'B' * 24], ['A' * 20, 'B' * 24]),  # 45 breaks
            (['A' * 44, 'B'], ['A' * 44, 'B']),
        ]
        for words, lines in cases:
            self.assertEqual(fmt.wrap_keywords(words), lines, words)

    def test_item_text_leaves_empty_blocks_out(self):
        base = {'name': 'N', 'lines': ['L'], 'phones': [], 'keywords': ['K']}
        cases = [
            (dict(base), 'N*L:K'),
            (dict(base, phones=['P1', 'P2']), 'N*L:P1*P2:K'),
            (dict(base, keywords=[]), 'N*L'),
            (dict(base, phones=['P'], keywords=[]), 'N*L:P'),
            (dict(base, city='C', state='MA', zip='01234'), 'N*L*C, MA 01234:K'),
            (dict(base, lines=[], country='CANADA'), 'N*CANADA:K'),
        ]
        for rec, text in cases:
            self.assertEqual(fmt.item_text(rec), text, rec)

    def test_name_and_display_lines(self):
        cases = [
            ('', '', []),
            ('A', 'A', ['A']),
            ('A*B:C', 'A', ['A', 'B', '', 'C']),
            ('A:B', 'A', ['A', '', 'B']),
            ('*A', '', ['', 'A']),
            (':', '', ['', '', '']),
        ]
        for text, name, lines in cases:
            self.assertEqual(fmt.extract_name(text), name, text)
            self.assertEqual(fmt.display_lines(text), lines, text)
        box = fmt.box_lines('*'.join('L%d' % i for i in range(1, 14)) + 'X' * 50)
        self.assertEqual(len(box), fmt.BOX_LINES)
        self.assertEqual(box[0], 'L1'.ljust(44))
        self.assertEqual(box[10], 'L11'.ljust(44))

    def test_name_key(self):
        for name, key in [('', ''), ('A', 'A'), ('AB', 'AB'), ('ABC', 'AB'), ('A B', 'A'),
                          ('"Q', '"Q')]:
            self.assertEqual(fmt.name_key(name), key, name)

    def test_source_round_trip(self):
        records, errors = fmt.parse_source(SOURCE)
        self.assertEqual(errors, [])
        self.assertEqual(len(records), 4)
        again, errors = fmt.parse_source('\n'.join(
            '\n'.join(fmt.item_source_lines(r)) for r in records))
        self.assertEqual(errors, [])
        strip = [{k: v for k, v in r.items() if k != 'at'} for r in records]
        self.assertEqual([{k: v for k, v in r.items() if k != 'at'} for r in again], strip)

    def test_source_errors(self):
        cases = [
            ('item\nname: A\nkeywords:\nend\n', '"keywords" has no value'),
            ('item\nname: A\nend\n', 'needs exactly one name and one keywords field'),
            ('item\nname: A\nstate: MA\nkeywords: K\nend\n', 'city, state and zip'),
            ('item\nname: A\nkeywords: K K\nend\n', 'a keyword is named twice'),
            ('item\nname: A*B\nkeywords: K\nend\n', 'which the format cannot store'),
            ('name: A\n', 'expected "item"'),
            ('item\nname: A\nkeywords: K\n', 'item without "end"'),
        ]
        for text, says in cases:
            _, errors = fmt.parse_source(text)
            self.assertTrue(any(says in e for e in errors), (text, errors))


class Files(unittest.TestCase):
    def test_records(self):
        self.assertEqual(fmt.pack_records(fmt.RP, [1, 6]), b'\x01\0\0\0\x06\0\0\0')
        self.assertEqual(fmt.pack_records(fmt.KP, [2, -3]), b'\x02\0\xfd\xff')
        self.assertEqual(fmt.le16(40000), b'\x40\x9c')  # above 32767: the unsigned bytes
        data = fmt.pack_records(fmt.NP, [3, -1, 7])
        self.assertEqual(fmt.unpack_records(data + b'\x01', fmt.NP), [3, -1, 7])
        self.assertEqual([fmt.read_record(data, fmt.NP, n) for n in (1, 2, 3, 4)], [3, -1, 7, 0])

    def test_stored_files_and_expansion(self):
        rp, cdb = fmt.stored_files(b'AB', b'', b'C')
        self.assertEqual(fmt.unpack_records(rp, fmt.RP), [1, 3, 3])
        self.assertEqual(cdb, b'ABC')
        pairs = fmt.pair_table(b'\x7bXY\x7cZZ')
        self.assertEqual(fmt.expand(b'A\x7b\xffB\x7c', pairs), b'AXYBZZ')


@unittest.skipUnless(len(sys.argv) > 1, 'no kvmr-edition given')
class AgainstTheTool(unittest.TestCase):
    def test_the_texts_are_the_tools(self):
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, 'items.txt')
            with open(source, 'w', encoding='ascii') as f:
                f.write(SOURCE)
            out = os.path.join(tmp, 'edition')
            subprocess.run([TOOL, 'build', source, '--out', out], check=True,
                           stdout=subprocess.DEVNULL)

            def data(name):
                with open(os.path.join(out, name), 'rb') as f:
                    return f.read()
            rp, cdb, pairs = data(fmt.RP), data(fmt.CDB), fmt.pair_table(data('pairs.bin'))
            starts = fmt.unpack_records(rp, fmt.RP) + [len(cdb) + 1]
            built = [fmt.expand(cdb[a - 1:b - 1], pairs).decode('latin-1')
                     for a, b in zip(starts, starts[1:])]
        records, _ = fmt.parse_source(SOURCE)
        self.assertEqual(sorted(built), sorted(fmt.item_text(r) for r in records))


if __name__ == '__main__':
    if len(sys.argv) > 1:
        TOOL = sys.argv[1]
    unittest.main(argv=sys.argv[:1])
