"""Addresses and phones: streets, boxes and care-of lines, US and foreign address lines,
and phone numbers with their marks."""

from sample.names import GIVEN, SURNAMES


STREET_WORDS = """ELM OAK MAPLE CEDAR WILLOW BIRCH CHESTNUT WALNUT HICKORY SYCAMORE HIGHLAND
LAKEVIEW HILLCREST RIVERSIDE PARK MILL ORCHARD MEADOW SUNSET PROSPECT CENTRAL UNION FRANKLIN
WASHINGTON LINCOLN JEFFERSON MADISON MONROE SPRING MAIN HARBOR COLLEGE SCHOOL CHURCH PINE
LAUREL ASH POPLAR FOREST GROVE VALLEY RIDGE SUMMIT ORBIT COMET STARLIGHT MOONBEAM LANTERN
GALAXY NEBULA ROCKET""".split()
STREET_KINDS = ['STREET', 'AVENUE', 'ROAD', 'LANE', 'DRIVE', 'BOULEVARD', 'WAY', 'COURT',
                'PLACE', 'TERRACE']
UK_STREET_KINDS = ['ROAD', 'STREET', 'GARDENS', 'CRESCENT', 'CLOSE', 'LANE', 'GROVE']
DUTCH_STREETS = ['KERKSTRAAT', 'MOLENSTRAAT', 'LINDENGRACHT', 'BLOEMSTRAAT', 'NIEUWEWEG']
POLISH_STREETS = ['UL DLUGA', 'UL OGRODOWA', 'UL LESNA', 'UL SLONECZNA']
BALKAN_STREETS = ['UL ZORNITSA', 'UL VITOSHA PLANINA', 'UL STARA REKA']
NORSE_STREETS = ['KIRKEGATA', 'STORGATA', 'SKOGVEIEN']
RUSSIAN_STREETS = ['UL LESNAYA', 'UL SADOVAYA', 'UL ZVEZDNAYA']
UK_STREET_WORDS = """ALBERT VICTORIA CHURCH STATION QUEENS KINGS MANOR ABBEY GROSVENOR
MILTON BEDFORD CAVENDISH WINDSOR PRIORY BEECH HIGH MARKET""".split()
# Lines that run over the ITEM box's width, and the kinds of item that have them.
LONG_ADDRESS_LINES = [
    ('C/O DEPARTMENT OF ENGLISH AND COMPARATIVE LITERATURE', ('CLUB', 'MAG')),
    ('ATTN MEMBERSHIP SECRETARY AND CONVENTION REGISTRATIONS', ('CON',)),
    ('STUDENT ACTIVITIES CENTER, SCIENCE FICTION ROOM 214B', ('CLUB',)),
]


def ordinal(n):
    return '%d%s' % (n, 'TH' if 10 <= n % 100 <= 20 else
                     {1: 'ST', 2: 'ND', 3: 'RD'}.get(n % 10, 'TH'))


def street(rng, words=STREET_WORDS, kinds=STREET_KINDS):
    return '%d %s %s' % (rng.below(9800) + 12, rng.choice(words), rng.choice(kinds))


def manhattan_street(rng):
    if rng.chance(0.5):
        return '%d %s AVENUE' % (rng.below(1400) + 100,
                                 rng.choice(['FIFTH', 'MADISON', 'PARK', 'LEXINGTON', 'THIRD',
                                             'SIXTH', 'SEVENTH', 'AMSTERDAM', 'COLUMBUS']))
    if rng.chance(0.15):
        return '%d BROADWAY' % (rng.below(2400) + 100)
    return '%d %s %s STREET' % (rng.below(400) + 10, rng.choice(['EAST', 'WEST']),
                                ordinal(rng.below(90) + 4))


# Countries where a club's mail goes to a member's home, English style.
CARE_OF_COUNTRIES = ('UNITED KINGDOM', 'AUSTRALIA', 'CANADA', 'NEW ZEALAND')


def care_of(rng):
    key = rng.choice(sorted(SURNAMES))
    return 'C/O %s %s' % (rng.choice(GIVEN), rng.choice(SURNAMES[key]))


def po_box(rng, country='US'):
    n = rng.below(9900) + 10
    return {'HOLLAND': 'POSTBUS %d' % n, 'NORWAY': 'POSTBOKS %d' % n,
            'POLAND': 'SKR POCZT %d' % n}.get(country, 'P O BOX %d' % n)


def us_lines(rng, kind, loc):
    r = rng.unit()
    if loc['scf'] in ('100', '101', '102') and not (kind in ('CON', 'CLUB', 'MAG') and r < 0.4):
        first = manhattan_street(rng)
        if kind in ('PUB', 'MAG', 'DEALER', 'ART') and rng.chance(0.7):
            return [first, rng.choice(['SUITE %d' % (rng.below(30) * 100 + 101),
                                       '%s FLOOR' % ordinal(rng.below(30) + 4)])]
        if kind == 'PERSON' and rng.chance(0.6):
            return [first, 'APT %d%s' % (rng.below(20) + 1, rng.choice('ABCDEF'))]
        return [first]
    if kind == 'CON':
        return [po_box(rng)] if r < 0.7 else [care_of(rng), street(rng)]
    if kind == 'CLUB':
        if r < 0.4:
            return [care_of(rng), street(rng)]
        return [po_box(rng)] if r < 0.8 else [street(rng)]
    if kind == 'MAG':
        return [po_box(rng)] if r < 0.5 else [street(rng)] + (
            ['SUITE %d' % (rng.below(400) + 100)] if rng.chance(0.2) else [])
    if kind == 'PUB':
        return [street(rng)] + (['SUITE %d' % (rng.below(900) + 100)] if r < 0.4 else [])
    if kind == 'DEALER':
        return [po_box(rng)] if r < 0.5 else [street(rng)]
    if kind == 'ART':
        return [street(rng)] + (['STUDIO %d' % (rng.below(30) + 1)] if r < 0.3 else [])
    if kind == 'PERSON':
        return [street(rng)] + (['APT %d' % (rng.below(40) + 1)] if r < 0.3 else [])
    return [street(rng)]


def foreign_lines(rng, kind, loc):
    country, town = loc['country'], loc['town']
    n = rng.below(180) + 2
    boxed = kind in ('CON', 'CLUB', 'MAG', 'DEALER') and rng.chance(0.5)
    if country == 'UNITED KINGDOM':
        first = po_box(rng) if boxed else '%d %s %s' % (n, rng.choice(UK_STREET_WORDS),
                                                      rng.choice(UK_STREET_KINDS))
    elif country in ('AUSTRALIA', 'CANADA', 'NEW ZEALAND'):
        first = po_box(rng, country) if boxed else '%d %s STREET' % (
            n, rng.choice(STREET_WORDS))
    elif country == 'HOLLAND':
        first = po_box(rng, country) if boxed else '%s %d' % (rng.choice(DUTCH_STREETS), n)
    elif country == 'NORWAY':
        first = po_box(rng, country) if boxed else '%s %d' % (rng.choice(NORSE_STREETS), n)
    elif country == 'POLAND':
        first = '%s %d' % (rng.choice(POLISH_STREETS), n)
    elif country == 'BULGARIA':
        first = '%s %d' % (rng.choice(BALKAN_STREETS), n)
    else:
        first = '%s %d' % (rng.choice(RUSSIAN_STREETS), n)
    lines = [first]
    if kind == 'CLUB' and country in CARE_OF_COUNTRIES and rng.chance(0.3):
        lines.insert(0, care_of(rng))
    return lines + [town]


def phone_number(rng, loc, mark=''):
    digits = '01%02d' % rng.below(100)
    if loc['kind'] == 'US' or loc['country'] == 'CANADA':
        area = loc['area'] if loc['kind'] == 'US' else loc['prefix']
        if mark == 'CS' and loc['kind'] == 'US' and rng.chance(0.6):
            area = '800'
        number = '(%s) 555-%s' % (area, digits)
    else:
        number = '%s 555 %s' % (loc['prefix'], digits)
    return number + (' (%s)' % mark if mark else '')


def phone_marks(rng, kind):
    """The marks of an item's phone lines, one per line."""
    r = rng.unit()
    if kind == 'CON':
        marks = [] if r < 0.35 else [''] if r < 0.9 else ['', '']
    elif kind == 'CLUB':
        marks = [] if r < 0.3 else [''] if r < 0.9 else ['', 'BBS']
    elif kind == 'MAG':
        marks = [] if r < 0.3 else [''] if r < 0.8 else ['', 'BBS']
    elif kind == 'PUB':
        marks = [''] if r < 0.55 else ['', 'CS'] if r < 0.95 else ['', 'CS', 'TS']
    elif kind in ('STORE', 'DEALER'):
        marks = [''] if r < 0.75 else ['', 'CS'] if r < 0.95 else ['', '']
    elif kind == 'ART':
        marks = [''] if r < 0.8 else []
    else:
        marks = [] if r < 0.4 else ['']
    return marks
