"""The items themselves, assembled from their place, kind, keywords and name, a few made
to run over the ITEM box."""

from edition_format import BOX_LINES, display_lines, item_text
from sample_figures import ITEM_COUNT
from sample.addresses import (
    LONG_ADDRESS_LINES, care_of, foreign_lines, phone_marks, phone_number, us_lines)
from sample.kinds import SPECIALS, SPECIAL_PHONES, TALL_ITEMS


def source_record(item):
    """The item as a record of the source format."""
    rec = {'name': item['name'], 'lines': item['lines'], 'phones': item['phones'],
           'keywords': item['keywords']}
    loc = item['loc']
    if loc and loc['kind'] == 'US':
        rec.update(city=loc['city'], state=loc['state'], zip=loc['zip'])
    elif loc:
        rec['country'] = loc['country']
    return rec


def line_count(item):
    return len(display_lines(item_text(source_record(item))))


def build_items(rng, locs, kinds, kws, names):
    items = [None]
    for i in range(1, ITEM_COUNT + 1):
        loc, kind = locs[i], kinds[i]
        lines = us_lines(rng, kind, loc) if loc['kind'] == 'US' else foreign_lines(rng, kind, loc)
        marks = SPECIAL_PHONES.get(i) or phone_marks(rng, kind)
        items.append({'name': names[i], 'lines': lines, 'loc': loc, 'kind': kind,
                      'phones': [phone_number(rng, loc, m) for m in marks],
                      'keywords': sorted(kws[i], key=lambda w: w.encode('ascii'))})

    # A few items run over the ITEM box, so that cutting shows: long address lines, and
    # items with an attention line, a second address line and several numbers.
    ordinary = [i for i in range(2, ITEM_COUNT + 1) if i not in SPECIALS]
    rng.shuffle(ordinary)
    used = set()
    for line, fit_kinds in LONG_ADDRESS_LINES:
        i = next(i for i in ordinary if i not in used and kinds[i] in fit_kinds
                 and locs[i]['kind'] == 'US'
                 and not any(x.startswith('C/O') for x in items[i]['lines']))
        items[i]['lines'].insert(0, line)
        used.add(i)
    tall = [i for i in ordinary if i not in used and kinds[i] in ('PUB', 'MAG', 'CON', 'CLUB')]
    for i in tall[:TALL_ITEMS]:
        item = items[i]
        extra = ['ATTN ' + rng.choice({'PUB': ['ORDERS', 'SUBMISSIONS', 'EDITORIAL OFFICE'],
                                       'MAG': ['SUBMISSIONS', 'SUBSCRIPTIONS'],
                                       'CON': ['REGISTRATION', 'DEALERS ROOM'],
                                       'CLUB': ['MEMBERSHIP']}[kinds[i]])]
        if not any(x.startswith('C/O') for x in item['lines']):
            extra.append(care_of(rng))
        item['lines'][:0] = extra
        marks = ['', 'CS', 'CS'] if kinds[i] in ('PUB', 'MAG') else ['', '', 'BBS']
        while line_count(item) <= BOX_LINES:
            item['phones'].append(phone_number(rng, item['loc'], rng.choice(marks)))
    return items
