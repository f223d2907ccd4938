#!/usr/bin/env python3
"""Make the sample edition's source, editions/sample/items.txt.

The sample is an invented directory of science-fiction and fantasy fandom: conventions,
clubs, magazines, publishers, bookstores, dealers, artists and a few people. Names, street
addresses and phone numbers (555-01xx) are made up; states, ZIP prefixes, cities and
countries are real. The browser's carried tables fix a great deal of it (see
sample_figures.py): how many items sit under each keyword and where the first one stands,
which ZIP prefixes and countries exist and where they begin, and how many names start with
each pair of letters. This program builds data that meets all of that and reads naturally.

It is deterministic: the same program always writes the same file, byte for byte (its own
small random generator, no dependence on Python's hash or random module versions).

    tools/make_sample.py [--out PATH]

check_sample.py proves the result; run it after any change here. The generator's sections
are the modules of tools/sample/: rng, geography, names, kinds, assign (where each item
stands, of what kind, under which keywords, named what), addresses and items; the source
format itself is edition_format's.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from edition_format import item_source_lines, name_key  # noqa: E402
from sample.assign import (  # noqa: E402
    assign_keywords, assign_kinds, assign_names, build_locations, resolve_pins)
from sample.geography import COUNTRY_COUNTS, SCF_COUNTS  # noqa: E402
from sample.items import build_items, source_record  # noqa: E402
from sample.kinds import KIND_QUOTA, SPECIALS  # noqa: E402
from sample.names import KEY_COUNTS, SURNAMES, WORDS  # noqa: E402
from sample.rng import Rng  # noqa: E402
from sample_figures import ITEM_COUNT, NAME_KEYS, NAME_POSITIONS  # noqa: E402

SEED = 0x1992_1031_5F5F


def render(items):
    out = ['# The sample edition of the KVMR directory, in the edition source format',
           '# (editions/FORMAT.md). Invented contents: names, street addresses and 555-01xx',
           '# phone numbers are fictional; states, ZIP prefixes, cities and countries are real.',
           '# Written by tools/make_sample.py; proved by tools/check_sample.py. Do not edit by',
           '# hand: change the generator and run both again.',
           '']
    for n, item in enumerate(items[1:], 1):
        out.append('# %d' % n)
        out += item_source_lines(source_record(item))
        out.append('')
    return '\n'.join(out)


def self_check():
    """The generator's own tables must add up before any data is made from them."""
    total = sum(KEY_COUNTS.values())
    assert total == ITEM_COUNT, total
    assert sorted(KEY_COUNTS) == sorted(NAME_KEYS)
    position = 1
    for key in NAME_KEYS:
        if key in NAME_POSITIONS:
            assert NAME_POSITIONS[key] == position, (key, position)
        position += KEY_COUNTS[key]
    for key, words in WORDS.items():
        assert all(name_key(w + ' X') == key for w in words), key
    for key, names in SURNAMES.items():
        assert all(name_key(s) == key for s in names), key
    assert sum(SCF_COUNTS.values()) + sum(COUNTRY_COUNTS.values()) == ITEM_COUNT
    assert sum(KIND_QUOTA.values()) + len(SPECIALS) == ITEM_COUNT


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--out', default=os.path.join(root, 'editions', 'sample', 'items.txt'))
    args = parser.parse_args()
    self_check()
    rng = Rng(SEED)
    locs = build_locations(rng)
    pins = resolve_pins(locs)
    kinds = assign_kinds(rng, locs, pins)
    kws = assign_keywords(rng, kinds)
    names = assign_names(rng, locs, kinds, pins)
    items = build_items(rng, locs, kinds, kws, names)
    text = render(items)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)
    print('make_sample: wrote %d items to %s' % (len(items) - 1, args.out))


if __name__ == '__main__':
    main()
