#!/usr/bin/env python3
"""Prove that an edition source (editions/sample/items.txt by default) meets every figure
the browser's carried tables and examples rely on.

It reads the source as editions/FORMAT.md describes it, derives from the items what the
edition tool derives (each item's text, the stored and name orders, the keyword table with
its .KP groups, the geo table, the name-prefix table), replays the browser's searches on
them, and compares every figure with sample_figures.py. It prints what it found, writes no
file, and exits 1 if anything fails.

    tools/check_sample.py [SOURCE]
"""

import os
import re
import sys
from collections import Counter

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from edition_format import (  # noqa: E402
    BOX_LINES, BOX_WIDTH, display_lines, extract_name, item_text, name_key, parse_source,
    wrap_keywords)
from sample_figures import (  # noqa: E402
    GEO_CODES, GEO_COUNTS, GEO_FIRST_ITEMS, ITEM_COUNT, KEYWORD_ROWS,
    KEYWORD_SHAPE, MAX_COMPRESSED_RATIO, NAME_KEYS, NAME_POSITIONS, PAIR_COUNT, PAIR_HIGH,
    PAIR_LOW, PROFILE, SCF_STATES, WIDEST_NAME_BRACKET)

class Report:
    def __init__(self):
        self.failures = []

    def section(self, title):
        print('\n== %s' % title)

    def figure(self, label, value):
        print('  %-44s %s' % (label, value))

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print('  FAIL %s' % what)
        return ok

    def equal(self, label, got, want):
        self.figure(label, got)
        return self.check(got == want, '%s: got %r, want %r' % (label, got, want))


def b(text):
    """Texts compare by their unsigned byte values; latin-1 keeps every byte as is."""
    return text.encode('latin-1')


# ---------------------------------------------------------------------------------------
# Reading the source.

def parse(path, report):
    with open(path, 'rb') as f:
        records, errors = parse_source(f.read().decode('latin-1'))
    report.section('Source')
    report.figure('items read', len(records))
    for e in errors:
        report.check(False, e)
    if not errors:
        report.figure('format errors', 0)
    return records


# ---------------------------------------------------------------------------------------
# The item's text.

def check_texts(records, report):
    report.section('Item texts')
    texts = [item_text(r) for r in records]
    bad = [n for n, t in enumerate(texts, 1) if any(not 32 <= ord(c) <= 122 for c in t)]
    report.check(not bad, 'items with characters outside 32..122: %s' % bad[:10])
    wrong_name = [n for n, (t, r) in enumerate(zip(texts, records), 1)
                  if extract_name(t) != r['name']]
    report.check(not wrong_name, 'items whose NAME does not read back: %s' % wrong_name[:10])
    lines = [display_lines(t) for t in texts]
    tall = [n for n, ls in enumerate(lines, 1) if len(ls) > BOX_LINES]
    wide = [n for n, ls in enumerate(lines, 1) if max(len(x) for x in ls) > BOX_WIDTH]
    wide_names = [n for n, r in enumerate(records, 1) if len(r['name']) > BOX_WIDTH]
    fit = sum(1 for ls in lines if len(ls) <= BOX_LINES and max(map(len, ls)) <= BOX_WIDTH)
    kw_lines = Counter(len(wrap_keywords(r['keywords'])) for r in records)
    longest_kw = max(len(' '.join(r['keywords'])) for r in records)
    report.figure('expanded bytes, all items', sum(len(t) for t in texts))
    report.figure('items that fit the %d x %d box' % (BOX_LINES, BOX_WIDTH),
                  '%d of %d' % (fit, len(records)))
    report.figure('items over %d lines' % BOX_LINES, '%d %s' % (len(tall), tall))
    report.figure('items with a line over %d characters' % BOX_WIDTH,
                  '%d %s' % (len(wide), wide))
    report.figure('of them with a NAME over %d' % BOX_WIDTH, wide_names)
    report.figure('keyword lines per item', dict(sorted(kw_lines.items())))
    report.figure('longest keywords field', longest_kw)
    report.figure('lines per item, most', max(len(ls) for ls in lines))
    report.check(tall and wide, 'some items must run over the box so that cutting shows')
    report.check(fit >= 0.95 * len(records), 'most items must fit the box')
    report.check(longest_kw <= 3 * BOX_WIDTH, 'a keywords field is longer than 3 lines')
    return texts


# ---------------------------------------------------------------------------------------
# Stored order and the geo table.

def derive_geo(records):
    rows = []
    last_state = last_scf = last_country = None
    for n, r in enumerate(records, 1):
        if 'state' in r:
            if r['state'] != last_state:
                rows.append((r['state'], n))
                last_state, last_scf = r['state'], None
            if r['zip'][:3] != last_scf:
                rows.append((r['zip'][:3], n))
                last_scf = r['zip'][:3]
        elif 'country' in r:
            if r['country'] != last_country:
                rows.append((r['country'], n))
                last_country = r['country']
        else:
            rows.append(('.', n))
            break
    return rows


def geo_count(rows, i, item_count):
    """The number GEO mode shows for row i (0-based), or None."""
    code, first = rows[i]
    if i == len(rows) - 1:
        return item_count - first + 1
    if len(code) == 2:
        for code2, first2 in rows[i + 1:]:
            if len(code2) == 2 or len(code2) > 3:
                return first2 - first
        return None
    if len(code) >= 3:
        return rows[i + 1][1] - first
    return None


def check_order_and_geo(records, report):
    report.section('Stored order')
    kinds = ['US' if 'state' in r else 'FOREIGN' if 'country' in r else 'NONE'
             for r in records]
    order = {'US': 0, 'FOREIGN': 1, 'NONE': 2}
    report.check(all(order[a] <= order[b] for a, b in zip(kinds, kinds[1:])),
                 'US items first, then foreign items, then items without an address')
    us = [r for r in records if 'state' in r]
    foreign = [r for r in records if 'country' in r]
    report.figure('US items, foreign items, no address',
                  (len(us), len(foreign), kinds.count('NONE')))
    zips = [r['zip'] for r in us]
    report.check(zips == sorted(zips), 'ZIP codes never decrease')
    countries = [r['country'] for r in foreign]
    report.check([b(c) for c in countries] == sorted(b(c) for c in countries),
                 'countries ascend')
    for field, values in (('state', [r['state'] for r in us]),
                          ('SCF', [r['zip'][:3] for r in us]), ('country', countries)):
        runs = [v for n, v in enumerate(values) if n == 0 or values[n - 1] != v]
        report.check(len(runs) == len(set(runs)), 'each %s\'s items are contiguous' % field)

    report.section('GeoTable')
    rows = derive_geo(records)
    codes = [c for c, _ in rows]
    report.figure('rows', len(rows))
    report.check(codes == GEO_CODES, 'the codes are exactly the 242 of the carried table, '
                 'in order (first difference at row %s)'
                 % next((n + 1 for n, (x, y) in enumerate(zip(codes, GEO_CODES)) if x != y),
                        min(len(codes), len(GEO_CODES)) + 1))
    first = dict(rows)
    for code, want in GEO_FIRST_ITEMS.items():
        report.equal('first item of "%s"' % code, first.get(code), want)
    index = {c: n for n, (c, _) in enumerate(rows)}
    for code, want in GEO_COUNTS.items():
        got = geo_count(rows, index[code], len(records)) if code in index else None
        report.equal('count of "%s"' % code, got, want)
    report.check('.' not in codes, 'no "." row: every item has an address')
    counts = [geo_count(rows, n, len(records)) for n in range(len(rows))]
    empty = [rows[n][0] for n, c in enumerate(counts) if len(rows[n][0]) != 2 and c < 1]
    report.check(not empty, 'every SCF and country has an item: %s' % empty)
    report.figure('items per SCF, fewest and most',
                  (min(c for (k, _), c in zip(rows, counts) if len(k) == 3),
                   max(c for (k, _), c in zip(rows, counts) if len(k) == 3)))
    # Each SCF belongs to the state whose row stands before it in the carried table, so an
    # item filed under an SCF must be in that state.
    misfiled = [n for n, r in enumerate(records, 1)
                if 'state' in r and SCF_STATES.get(r['zip'][:3]) != r['state']]
    report.check(not misfiled, 'items whose ZIP prefix is not one of their state\'s: %s'
                 % misfiled[:10])

    first_non_address = rows[-1][1] if rows and rows[-1][0] == '.' else 0
    browsable = [c for c in codes if c != '.'] if first_non_address else codes
    profile = {
        'records': len(records), 'keywords': None, 'geos': len(browsable),
        'scfs': sum(1 for c in browsable if len(c) == 3),
        'states': sum(1 for c in browsable if len(c) == 2),
        'countries': sum(1 for c in browsable if len(c) > 3),
        'with_address': len(records) if not first_non_address else first_non_address - 1,
        'without_address': 0 if not first_non_address
        else len(records) - first_non_address + 1,
    }
    return profile


# ---------------------------------------------------------------------------------------
# The keyword table and the .KP file.

def derive_keywords(records):
    lists = {}
    for n, r in enumerate(records, 1):
        for kw in r['keywords']:
            lists.setdefault(kw, []).append(n)
    rows, kp = [], []
    for kw in sorted(lists, key=b):
        items = lists[kw]
        if len(items) == 1:
            rest = 0
        elif len(items) == 2:
            rest = -items[1]
        else:
            rest = len(kp) + 1
            kp += items[1:-1] + [-items[-1]]
        rows.append((kw, items[0], rest))
    return rows, kp, lists


def keyword_items(row, kp):
    """The list KEYWORD mode builds for a row, read as the browser reads the .KP file."""
    _, first, rest = row
    items = [first]
    if rest < 0:
        items.append(-rest)
    elif rest > 0:
        r = rest
        while True:
            value = kp[r - 1] if r <= len(kp) else 0
            items.append(abs(value))
            if value < 0 or len(items) > 2250:
                break
            r += 1
    return items


def find_keyword(rows, text):
    """The row (1-based) a KEYWORD find ends on."""
    for i, (kw, _, _) in enumerate(rows, 1):
        if b(kw).startswith(b(text)):
            return i
        if b(text) < b(kw):
            return max(i - 1, 1)
    return len(rows)


def check_keywords(records, report, profile):
    report.section('KeywordTable')
    rows, kp, lists = derive_keywords(records)
    report.figure('rows', len(rows))
    profile['keywords'] = len(rows)
    if not report.check(rows == [tuple(r) for r in KEYWORD_ROWS],
                        'the 81 rows equal the carried table'):
        want = {k: (f, r) for k, f, r in KEYWORD_ROWS}
        got = {k: (f, r) for k, f, r in rows}
        for k in sorted(set(want) | set(got), key=b):
            if want.get(k) != got.get(k):
                report.figure('  differs: %s' % k, 'got %s, want %s' % (got.get(k), want.get(k)))
    shape = Counter('one' if r == 0 else 'two' if r < 0 else 'group' for _, _, r in rows)
    report.equal('rows with one item, two items, a group',
                 (shape['one'], shape['two'], shape['group']),
                 (KEYWORD_SHAPE['one'], KEYWORD_SHAPE['two'], KEYWORD_SHAPE['group']))
    report.figure('.KP records', len(kp))
    report.figure('items under "VIP" (its group ends the file)', len(lists.get('VIP', [])))
    report.figure('items under "DB"', len(lists.get('DB', [])))
    report.check(lists.get('DB') == list(range(1, len(records) + 1)), '"DB" names every item')
    report.check(all(2 <= len(k) <= 24 for k, _, _ in rows), 'keywords are 2 to 24 characters')
    starts = [r for _, _, r in rows if r > 0]
    report.check(starts == sorted(starts) and starts[:1] == [1], 'groups rise from record 1')
    # Every list read back from the file as the browser reads it is the keyword's items,
    # ascending, and every item carries exactly the keywords whose lists name it.
    report.check(all(keyword_items(row, kp) == lists[row[0]] for row in rows),
                 'every list reads back from the .KP file as filed')
    report.check(all(v == sorted(set(v)) for v in lists.values()), 'every list ascends')
    groups = [row for row in rows if row[2] > 0]
    report.check(bool(groups) and groups[-1][0] == 'VIP'
                 and groups[-1][2] + len(lists['VIP']) - 2 == len(kp),
                 'the last group is "VIP"\'s and ends the file')
    busiest = max(lists.items(), key=lambda kv: len(kv[1]))
    report.figure('longest list', '%s, %d items' % (busiest[0], len(busiest[1])))

    for text, want in (('BOOK', 'BOOK-CLUB'), ('ARTS', 'ART-PR'), ('-', '-1'), ('0', '-1'),
                       ('!', '-1'), ('ZZZ', 'WRITER'), ('WRITERS', 'WRITER')):
        report.equal('KEYWORD find %r ends on' % text, rows[find_keyword(rows, text) - 1][0]
                     if rows else None, want)
    report.equal('items under "GAMES"', lists.get('GAMES'), [311, 401])
    report.equal('items under "BOOK-DISTRIBUTOR"', lists.get('BOOK-DISTRIBUTOR'), [528])
    report.equal('items under "DISTRIBUTOR/BOOK"', lists.get('DISTRIBUTOR/BOOK'), [528])
    if len(records) >= 401:
        kws401 = set(records[400]['keywords'])
        report.figure('keywords of item 401', ' '.join(records[400]['keywords']))
        report.check({'AMIGA', 'IBM', 'DUNGEONS&DRAGONS', 'GAMES'} <= kws401,
                     'item 401 carries AMIGA, IBM, DUNGEONS&DRAGONS and GAMES')
    for kw, first, rest in KEYWORD_ROWS:
        if rest == 0 and len(records) >= first:
            report.check(kw in records[first - 1]['keywords'] and lists.get(kw) == [first],
                         '"%s" names only item %d' % (kw, first))


# ---------------------------------------------------------------------------------------
# Name order, the name-prefix table and the NAME search.

class NameSearch:
    """NAME mode's find, over the names in name order: probes and the position shown."""

    def __init__(self, names, table):
        self.names, self.table = names, table  # table: [(key, position)], closing row incl.
        self.probes = []

    def read(self, position):
        self.probes.append(position)
        return self.names[position - 1]

    def find(self, text):
        self.probes = []
        t, rows = b(text), self.table
        if t < b(rows[0][0]):
            return rows[0][1]
        if t > b(rows[-1][0]):
            return rows[-1][1]
        for key, position in rows:
            if t == b(key):
                return position
        for (k1, q1), (k2, q2) in zip(rows, rows[1:]):
            if b(k1) < t < b(k2):
                return self.search(q1, q2, t)
        raise AssertionError('no bracket for %r' % text)

    def search(self, lo, hi, t):
        while hi - lo > 1:
            mid = lo + (hi - lo) // 2
            name = b(self.read(mid))
            if t == name:
                return mid
            if t < name:
                hi = mid
            else:
                lo = mid
        self.probes.append('|')  # the final pass begins
        for position in range(hi, lo - 1, -1):
            name = b(self.names[position - 1])
            if name.startswith(t) or name < t:
                return position
        return lo


def check_names(records, report):
    report.section('Name order')
    names = [r['name'] for r in records]
    order = sorted(range(1, len(records) + 1), key=lambda n: b(names[n - 1]))
    sorted_names = [names[n - 1] for n in order]
    report.check(len(set(names)) == len(names), 'names are distinct')
    report.figure('first and last name', '%s .. %s' % (sorted_names[0], sorted_names[-1]))
    keys_seen = []
    for name in sorted_names:
        if not keys_seen or keys_seen[-1] != name_key(name):
            keys_seen.append(name_key(name))
    stray = sorted({name_key(n) for n in names} - set(NAME_KEYS))
    report.check(not stray, 'names whose key is not in the table: %s' % stray)
    report.check(keys_seen == NAME_KEYS, 'the names\' keys are exactly the 161 of the table, '
                 'each with a name, in order')
    prefixes = [(a, c) for a, c in zip(sorted_names, sorted_names[1:]) if b(c).startswith(b(a))]
    report.check(not prefixes, 'no name is the beginning of the next: %s' % prefixes[:3])
    people = [n for n in names if '/' in n and not n.endswith(('/THE', '/A', '/AN'))]
    report.figure('people (SURNAME/GIVEN)', len(people))
    report.figure('organisations with A, AN, THE first or last',
                  sum(1 for n in names if n.startswith(('THE ', 'A ', 'AN '))
                      or n.endswith(('/THE', '/A', '/AN'))))

    report.section('NamePrefixTable')
    table = []
    for key in NAME_KEYS:
        position = next((p for p, n in enumerate(sorted_names, 1) if not b(n) < b(key)),
                        len(records))
        table.append((key, position))
    loaded = table[:-1] + [(table[-1][0], len(records))]  # loading sets row 161's position
    for key, want in NAME_POSITIONS.items():
        report.equal('position of "%s"' % key, dict(table).get(key), want)
    report.check([p for _, p in loaded] == sorted(p for _, p in loaded), 'positions never fall')
    gaps = [(loaded[n + 1][1] - loaded[n][1], loaded[n][0], loaded[n + 1][0])
            for n in range(len(loaded) - 1)]
    widest = max(gaps)
    k1, k2, width = WIDEST_NAME_BRACKET
    report.equal('widest bracket', (widest[1], widest[2], widest[0]), (k1, k2, width))
    report.check(sum(1 for g in gaps if g[0] >= width) == 1,
                 'no other bracket is as wide as %s..%s' % (k1, k2))
    closing = loaded + [(sorted_names[-1], len(records))]
    report.figure('closing row', closing[-1])

    report.section('NAME search')
    report.equal('names at positions 436..438', sorted_names[435:438],
                 ['SMITH/JOHN', 'SMITH/MARY', 'SMITH/ZOE'])
    report.figure('names at positions 439..441', sorted_names[438:441])
    report.check(len(sorted_names) > 440 and sorted_names[438].startswith('SMOKE')
                 and sorted_names[439].startswith('SMYTHE')
                 and sorted_names[440].startswith('SNOW'),
                 'positions 439..441 begin SMOKE, SMYTHE, SNOW')
    search = NameSearch(sorted_names, closing)
    cases = [('SMITH', 437, [438, 437, '|']), ('SMO', 439, [438, 439, '|']),
             ('SMZ', 440, [438, 439, 440, '|']), ('SMA', 436, [438, 437, '|']),
             ('S', 402, ['|']), ('SM', 436, []), ('AA', 1, []),
             ('ZZZZ', len(records), []), (sorted_names[-1], len(records), [])]
    for text, position, probes in cases:
        got = search.find(text)
        report.equal('find %r shows position (probes)' % text[:20],
                     (got, search.probes), (position, probes))
    missed = [n for n in sorted_names if sorted_names[search.find(n) - 1] != n]
    report.check(not missed, 'every name typed in full is found: %s' % missed[:3])
    most = 0
    for n in sorted_names:
        search.find(n)
        most = max(most, sum(1 for p in search.probes if p != '|'))
    report.figure('most probes for any whole name', most)
    report.check(most <= 5, 'a find takes at most five probes')


# ---------------------------------------------------------------------------------------
# Contents.

US_PHONE = re.compile(r'\((\d{3})\) 555-01\d\d( \((CS|TS|BBS)\))?')
FOREIGN_PHONE = re.compile(r'\+\d{1,3} \d{1,3} 555 01\d\d( \((CS|TS|BBS)\))?')


def check_contents(records, texts, report):
    report.section('Contents')
    phones = [(r, p) for r in records for p in r['phones']]
    bad = [p for r, p in phones
           if not (US_PHONE.fullmatch(p) if 'state' in r or r.get('country') == 'CANADA'
                   else FOREIGN_PHONE.fullmatch(p))]
    report.check(not bad, 'phones that are not fictional 555-01xx numbers: %s' % bad[:5])
    marks = Counter(m for _, p in phones for m in ('CS', 'TS', 'BBS') if p.endswith('(%s)' % m))
    report.figure('phone lines', len(phones))
    report.figure('marked (CS), (TS), (BBS)', (marks['CS'], marks['TS'], marks['BBS']))
    report.check(all(marks[m] for m in ('CS', 'TS', 'BBS')), 'phones marked CS, TS and BBS')
    report.figure('items without a phone', sum(1 for r in records if not r['phones']))
    chars = ''.join(texts)
    low = sum(1 for c in chars if ord(c) > PAIR_HIGH)
    report.figure('characters above %d (the pairs cannot hold them)' % PAIR_HIGH,
                  '%d of %d' % (low, len(chars)))
    report.figure('countries', sorted({r['country'] for r in records if 'country' in r}))


def estimate_compression(texts, report):
    """A plain greedy pair choice: take the commonest adjacent pair of pairable characters,
    code it everywhere (left to right, no overlaps), count again; 132 times. A builder
    that chooses better only does better."""
    report.section('Pair compression (estimate)')
    work = list(texts)
    pairable = set(chr(c) for c in range(PAIR_LOW, PAIR_HIGH + 1))
    chosen = []
    for n in range(PAIR_COUNT):
        counts = Counter()
        for t in work:
            counts.update(zip(t, t[1:]))
        best = max(((c, p) for p, c in counts.items() if p[0] in pairable and p[1] in pairable),
                   key=lambda cp: (cp[0], tuple(-ord(x) for x in cp[1])), default=None)
        if best is None:
            break
        pair = ''.join(best[1])
        chosen.append(pair)
        code = chr(256 + n)
        work = [t.replace(pair, code) for t in work]
    expanded = sum(len(t) for t in texts)
    stored = sum(len(t) for t in work)
    ratio = stored / expanded
    report.figure('pairs chosen', len(chosen))
    report.figure('commonest pairs', ' '.join(repr(p) for p in chosen[:12]))
    report.figure('expanded bytes -> stored bytes', '%d -> %d' % (expanded, stored))
    report.figure('ratio', '%.3f' % ratio)
    report.check(ratio <= MAX_COMPRESSED_RATIO,
                 'stored text at most %.2f of expanded' % MAX_COMPRESSED_RATIO)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'editions', 'sample',
                                                               'items.txt')
    report = Report()
    print('Checking %s' % path)
    records = parse(path, report)
    if not records:
        print('\nFAILED: no items')
        return 1
    if report.failures:  # the figures below assume items the format can hold
        print('\nFAILED: %d format error(s)' % len(report.failures))
        return 1
    report.section('Items')
    report.equal('items', len(records), ITEM_COUNT)
    report.figure('KVMR.RP bytes (4 per item)', 4 * len(records))
    texts = check_texts(records, report)
    profile = check_order_and_geo(records, report)
    check_keywords(records, report, profile)
    check_names(records, report)
    report.section('Profile screen')
    for key, want in PROFILE.items():
        report.equal(key.replace('_', ' '), profile[key], want)
    check_contents(records, texts, report)
    estimate_compression(texts, report)
    print()
    if report.failures:
        print('FAILED: %d check(s)' % len(report.failures))
        return 1
    print('All checks passed.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
