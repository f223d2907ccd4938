"""Where each item stands, of what kind, under which keywords and with which name: the
choices that make the data meet the carried tables."""

from edition_format import name_key
from sample_figures import GEO_CODES, ITEM_COUNT, KEYWORD_ROWS, NAME_KEYS, SCF_STATES
from sample.geography import (
    COUNTRY_COUNTS, COUNTRY_PLACES, FOREIGN_PLACES, SCF_COUNTS, SCF_PLACES, STATE_PLACES)
from sample.kinds import (
    CORE, KIND_QUOTA, KIND_WEIGHTS, LONG_NAME_ITEMS, OPTIONAL, PINNED, SAME_ITEMS, SPECIALS)
from sample.names import GIVEN, KEY_COUNTS, LONG_PATTERN, PATTERNS, SURNAMES, WORDS


# How many items the last .KP group (VIP's) names: the one group whose length the carried
# table does not fix, since it ends at the end of the file.
VIP_ITEMS = 25


def keyword_sizes():
    """How many items each keyword names, as the carried table fixes it."""
    sizes = {}
    starts = sorted((rest, kw) for kw, _, rest in KEYWORD_ROWS if rest > 0)
    for kw, _, rest in KEYWORD_ROWS:
        if rest == 0:
            sizes[kw] = 1
        elif rest < 0:
            sizes[kw] = 2
    for n, (start, kw) in enumerate(starts):
        if n + 1 < len(starts):
            sizes[kw] = 1 + starts[n + 1][0] - start
        else:
            sizes[kw] = VIP_ITEMS
    return sizes


FIRST_ITEM = {kw: first for kw, first, _ in KEYWORD_ROWS}


def build_locations(rng):
    """Item number -> its place, in stored order."""
    locs = [None]
    for code in GEO_CODES:
        if len(code) == 3:
            area, places = SCF_PLACES[code]
            order = rng.shuffle(list(places))
            picks = [order[n % len(order)] for n in range(SCF_COUNTS[code])]
            for city, zipcode in sorted(picks, key=lambda p: p[1]):
                locs.append({'kind': 'US', 'state': SCF_STATES[code], 'scf': code,
                             'city': city, 'zip': zipcode, 'area': area})
        elif len(code) > 3:
            order = rng.shuffle(list(FOREIGN_PLACES[code]))
            for n in range(COUNTRY_COUNTS[code]):
                town, prefix = order[n % len(order)]
                locs.append({'kind': 'FOREIGN', 'country': code, 'town': town,
                             'prefix': prefix})
    assert len(locs) - 1 == ITEM_COUNT, len(locs) - 1
    return locs


def place_class(loc):
    if loc['kind'] == 'FOREIGN':
        return 'foreign'
    return 'manhattan' if loc['scf'] in ('100', '101', '102') else 'other'


def resolve_pins(locs):
    """Item number -> (kind, name) for the pinned items."""
    pins = {}
    for (field, value), kind, name, town in PINNED:
        spots = [i for i in range(1, ITEM_COUNT + 1) if locs[i].get(field) == value]
        free = [i for i in spots if i not in SPECIALS and i not in pins
                and (kind not in CORE or i > FIRST_ITEM[CORE[kind]])]
        assert free, name
        pins[free[0]] = (kind, name)
        if town:
            loc = locs[free[0]]
            loc['town'], loc['prefix'] = next(
                p for p in FOREIGN_PLACES[loc['country']] if p[0] == town)
    return pins


def assign_kinds(rng, locs, pins):
    kinds = {i: SPECIALS[i][0] for i in SPECIALS}
    quota = dict(KIND_QUOTA)
    for i, (kind, _) in pins.items():
        kinds[i] = kind
        quota[kind] -= 1
    free = [i for i in range(1, ITEM_COUNT + 1) if i not in kinds]
    assert sum(quota.values()) == len(free), (sum(quota.values()), len(free))
    # The first items can only be of kinds whose keyword has begun; settle them first.
    early = [i for i in free if i <= FIRST_ITEM['BOOKSTORE']]
    late = rng.shuffle([i for i in free if i > FIRST_ITEM['BOOKSTORE']])
    for i in early + late:
        weights = KIND_WEIGHTS[place_class(locs[i])]
        options = [(k, weights[k] * quota[k]) for k in quota
                   if quota[k] > 0 and (k not in CORE or i > FIRST_ITEM[CORE[k]])]
        kind = rng.weighted(options)
        kinds[i] = kind
        quota[kind] -= 1
    assert all(v == 0 for v in quota.values()), quota
    return kinds


def assign_keywords(rng, kinds):
    sizes = keyword_sizes()
    kws = {i: {'DB'} for i in range(1, ITEM_COUNT + 1)}
    for i, (_, words, _) in SPECIALS.items():
        kws[i].update(words.split())
    for i, kind in kinds.items():
        if i not in SPECIALS and kind in CORE:
            kws[i].add(CORE[kind])

    def have(kw):
        return sum(1 for i in kws if kw in kws[i])

    for kw, weights in OPTIONAL:
        need = sizes[kw] - have(kw)
        assert need >= 0, (kw, need)
        candidates = [i for i in kws if i not in SPECIALS and i > FIRST_ITEM[kw]
                      and kw not in kws[i]]
        for i in rng.sample_weighted(candidates, lambda i: weights.get(kinds[i], 0), need):
            kws[i].add(kw)
    for kw, like in SAME_ITEMS.items():
        for i in kws:
            if like in kws[i]:
                kws[i].add(kw)
    for kw, size in sizes.items():
        assert have(kw) == size, (kw, have(kw), size)
    return kws


def place_words(loc):
    if loc['kind'] == 'FOREIGN':
        words = list(COUNTRY_PLACES[loc['country']])
        town = loc['town'].split(',')[0]
        town = ' '.join(w for w in town.split() if w.isalpha() and len(w) > 2
                        and w not in ('VIC', 'NSW', 'QLD', 'ACT', 'UPON', 'TYNE'))
        if town:
            words.append(town)
        return words
    return [loc['city']] + STATE_PLACES[loc['state']]


class Names:
    """Hands out distinct names, none the beginning of another, within the key counts."""

    def __init__(self, rng):
        self.rng = rng
        self.left = dict(KEY_COUNTS)
        self.taken = []
        self.word_uses = {}

    def fits(self, name):
        return (name not in self.taken and self.left.get(name_key(name), 0) > 0
                and not any(t.startswith(name) or name.startswith(t) for t in self.taken))

    def take(self, name):
        assert self.fits(name), name
        self.left[name_key(name)] -= 1
        self.taken.append(name)
        return name

    def org(self, word, kind, long_name=False):
        """A name for an organisation of this kind after this word, or None."""
        patterns = [LONG_PATTERN] if long_name else list(PATTERNS[kind])
        self.rng.shuffle(patterns)
        for pattern in patterns:
            glued = pattern[3:4] != ' '  # '{W}CON', '{W}FEST'
            if glued and not (word.isalpha() and len(word) >= 4):
                continue  # 'DEEP SPACECON', 'MGCON' read badly
            if (word.startswith('SF ') or 'SCIENCE' in word) and (
                    ' SF ' in pattern or 'SCIENCE' in pattern or 'FANTASY' in pattern):
                continue
            name = pattern.replace('{W}', word)
            if (not long_name and not glued and not word.startswith('THE ')
                    and self.rng.chance(0.06)):
                name += '/THE'
            if self.fits(name):
                return name
        return None

    def person(self, key):
        for _ in range(200):
            given = self.rng.choice(GIVEN)
            if self.rng.chance(0.2):
                given += ' ' + chr(ord('A') + self.rng.below(26))
            name = self.rng.choice(SURNAMES[key]) + '/' + given
            if self.fits(name):
                return name
        return None

    def generic_org(self, key, kind, long_name=False):
        for _ in range(200):
            if key == 'TH' and self.rng.chance(0.35):
                other = self.rng.choice([k for k in WORDS if len(WORDS[k]) > 2])
                word = 'THE ' + self.rng.choice(WORDS[other])
            else:
                words = [w for w in WORDS[key] if not long_name or (w.isalpha() and len(w) >= 6)]
                low = min(self.word_uses.get(w, 0) for w in words)
                word = self.rng.choice([w for w in words if self.word_uses.get(w, 0) == low])
            name = self.org(word, kind, long_name)
            if name:
                self.word_uses[word] = self.word_uses.get(word, 0) + 1
                return name
        raise SystemExit('make_sample: no free name for key %s (%s)' % (key, kind))


def assign_names(rng, locs, kinds, pins):
    names = {}
    pool = Names(rng)
    for i, (_, _, name) in SPECIALS.items():
        if name:
            names[i] = pool.take(name)
    for i, (_, name) in pins.items():
        names[i] = pool.take(name)

    unnamed = [i for i in range(1, ITEM_COUNT + 1) if i not in names]
    person = {i: kinds[i] == 'PERSON' or (kinds[i] == 'DEALER' and rng.chance(0.3))
              or (kinds[i] == 'ART' and rng.chance(0.6)) for i in unnamed}
    long_names = set(rng.shuffle([i for i in unnamed if kinds[i] == 'CLUB'])[:LONG_NAME_ITEMS])

    # Clubs and conventions often carry the name of their town or region.
    for i in rng.shuffle(list(unnamed)):
        if person[i] or i in long_names:
            continue
        share = {'CON': 0.5, 'CLUB': 0.5, 'MAG': 0.15, 'STORE': 0.2}.get(kinds[i], 0)
        if not rng.chance(share):
            continue
        for word in rng.shuffle(place_words(locs[i])):
            name = pool.org(word, kinds[i])
            if name:
                names[i] = pool.take(name)
                break

    # Every other item takes the next free key: people only where there are surnames.
    slots = []
    for key in NAME_KEYS:
        slots += [key] * pool.left[key]
    rng.shuffle(slots)
    rest = [i for i in unnamed if i not in names]
    people = [i for i in rest if person[i]]
    others = [i for i in rest if not person[i]]
    assert len(slots) == len(rest), (len(slots), len(rest))
    for i in people:
        at = next(n for n, k in enumerate(slots) if k in SURNAMES)
        key = slots.pop(at)
        names[i] = pool.take(pool.person(key))
    # Long names only where the word leaves room for them to run over the box.
    for i in sorted(others, key=lambda i: i not in long_names):
        at = 0
        if i in long_names:
            at = next(n for n, k in enumerate(slots)
                      if any(w.isalpha() and len(w) >= 6 for w in WORDS[k]))
        key = slots.pop(at)
        names[i] = pool.take(pool.generic_org(key, kinds[i], i in long_names))
    assert not slots and all(v == 0 for v in pool.left.values())
    return names
