"""The figures the sample edition has to meet.

The browser's carried tables are fixed before any data exists: 81 keyword rows with their
first items and list references, 242 geo codes and 161 name-prefix keys in order, and a few
first items, counts and positions that the browser's own examples rely on. Both the
generator (make_sample.py) and the checker (check_sample.py) read them from here, so the
data and its proof can never disagree about what was asked for.
"""

ITEM_COUNT = 539

# (keyword, first item, rest): rest 0 = one item, -m = exactly items first and m,
# r > 0 = the .KP group that starts at record r.
KEYWORD_ROWS = [
    ('-1', 40, 1),
    ('AMIGA', 401, 0),
    ('ART', 10, 3),
    ('ART-PR', 32, 16),
    ('AT', 198, -355),
    ('AUDIOTAPES', 155, -384),
    ('AUTHOR', 147, 0),
    ('BOARDGAMES', 311, 0),
    ('BOOK-CLUB', 144, 0),
    ('BOOK-DISTRIBUTOR', 528, 0),
    ('BOOK-PR', 98, 19),
    ('BOOK-PUBLISHER', 12, 22),
    ('BOOKS', 372, 0),
    ('BOOKS-ON-TAPE', 384, 0),
    ('BOOKSELLER', 42, 29),
    ('BOOKSTORE', 40, 39),
    ('CA', 74, 0),
    ('CALENDAR', 4, 69),
    ('CATALOG', 28, 89),
    ('COMICS', 48, 129),
    ('CONVENTION', 1, 131),
    ('COSTUMES', 398, 0),
    ('DB', 1, 276),
    ('DEALER', 28, 814),
    ('DIRECTORY', 419, 0),
    ('DISTRIBUTOR/BOOK', 528, 0),
    ('DUNGEONS&DRAGONS', 401, 0),
    ('ECOLOGY', 198, 846),
    ('EDITOR', 22, 848),
    ('F&V', 362, 0),
    ('FAN-DIRECTORY', 419, 0),
    ('FANTASY', 180, 0),
    ('FILM', 293, -294),
    ('FILM-PR', 293, 0),
    ('FRACTALS', 356, 0),
    ('GALLERY', 32, 852),
    ('GAME-SOFTWARE', 291, 0),
    ('GAMES', 311, -401),
    ('GAY', 11, 0),
    ('GRAPHICS', 413, 0),
    ('HUMAN-POTENTIAL-MOVEMENT', 50, -244),
    ('IBM', 401, 0),
    ('JAPANIMATION', 372, 0),
    ('LESBIAN', 212, 0),
    ('LIBRARY', 454, 0),
    ('LOBBYING-GUIDE', 33, 0),
    ('MAGAZINE', 5, 854),
    ('MAIL-ORDER', 42, 900),
    ('MARKET', 5, 915),
    ('MOVIES/OLD', 402, 0),
    ('MUSIC', 10, 1009),
    ('NEBULA-JURY', 435, 0),
    ('OCCULTISM', 180, 0),
    ('OLD-MOVIES', 402, 0),
    ('OSWIN-T-GRALE-BOOKS', 420, 0),
    ('PLASTIC-MODELS', 327, 0),
    ('PLAY-BY-MAIL-GAMES', 311, 0),
    ('POETRY', 126, 1011),
    ('POLITICAL', 198, 0),
    ('POLITICAL-PR', 98, 0),
    ('PORNOGRAPHY', 332, 0),
    ('PR', 1, 1013),
    ('PR-ART', 32, 1274),
    ('PR-FILM', 293, 0),
    ('PRESS', 33, 1277),
    ('PUBLICATION', 5, 1279),
    ('PUBLISHER', 6, 1352),
    ('PUBLISHERS', 408, 0),
    ('REVIEWER/SMALL-PRESS', 305, -404),
    ('ROLE-PLAYING-GAMES', 311, 0),
    ('SCIENCE', 87, 0),
    ('SMALL-PRESS', 3, 1470),
    ('SMALL-PRESS-REVIEWER', 305, -404),
    ('SOFTWARE', 291, 1508),
    ('SURVIVALIST-BOOKS', 463, 0),
    ('THEATER', 347, 0),
    ('TV', 402, 0),
    ('VIDEO', 172, 1510),
    ('VIP', 5, 1512),
    ('WEIRD-STUFF!', 457, 0),
    ('WRITER', 129, 0),
]

GEO_CODES = [
    'MA', '010', '012', '016', '018', '021', '022', '023', 'RI', '028', '029', 'NH', '032',
    'ME', '041', '046', 'CT', '061', '063', '067', '068', 'NJ', '070', '071', '074', '078',
    '086', '088', 'NY', '100', '101', '102', '103', '105', '109', '110', '111', '112', '115',
    '117', '121', '123', '124', '128', '129', '139', '142', '143', '148', 'PA', '168', '172',
    '176', '180', '190', '191', '193', 'DC', '200', 'MD', '207', '208', '209', '211', '212',
    '214', 'VA', '223', '234', '235', '236', '241', 'NC', '270', '274', '275', '287', 'GA',
    '300', '301', '302', '303', '312', 'FL', '323', '324', '326', '327', '328', '333', '334',
    '335', '338', 'AL', '352', '358', '366', 'TN', '370', '372', '373', '374', 'MS', '395',
    'KY', '402', '420', 'OH', '430', '432', '440', '442', '444', '445', '451', '452', '453',
    '454', 'IN', '460', '462', '473', '477', 'MI', '480', '481', '482', 'IA', '502', '503',
    '513', 'WI', '531', '532', '535', '537', 'MN', '551', '554', 'MT', '598', 'IL', '600',
    '601', '602', '603', '604', '605', '606', '611', '613', '618', '622', 'MO', '631', '641',
    'KS', '660', '665', 'NE', '681', 'LA', '701', '707', 'OK', '730', '741', 'TX', '750',
    '752', '770', '772', '778', '787', '799', 'CO', '800', '802', '804', '805', 'ID', '838',
    'UT', '840', 'AZ', '850', '852', '856', '857', 'NM', '871', '875', 'NV', '891', 'CA',
    '900', '902', '904', '906', '907', '908', '910', '911', '913', '914', '916', '917', '918',
    '920', '921', '924', '926', '940', '941', '943', '945', '946', '947', '949', '951', '954',
    '956', '959', 'OR', '972', '973', '974', '975', 'WA', '981', '982', '983', '984',
    'AUSTRALIA', 'BULGARIA', 'CANADA', 'HOLLAND', 'NEW ZEALAND', 'NORWAY', 'POLAND',
    'UNITED KINGDOM', 'USSR',
]

# The state each SCF files under: the state row that stands before it in the geo table.
SCF_STATES = {}
for _code in GEO_CODES:
    if len(_code) == 2:
        _state = _code
    elif len(_code) == 3:
        SCF_STATES[_code] = _state
del _code, _state

NAME_KEYS = [
    'AB', 'AC', 'AD', 'AF', 'AG', 'AL', 'AM', 'AN', 'AR', 'AS', 'AT', 'AU', 'AV', 'BA', 'BE',
    'BL', 'BO', 'BR', 'BU', 'CA', 'CE', 'CH', 'CI', 'CL', 'CO', 'CR', 'DA', 'DC', 'DE', 'DI',
    'DM', 'DO', 'DR', 'DU', 'EC', 'ED', 'EI', 'EL', 'EM', 'EP', 'ES', 'ET', 'EV', 'F', 'FA',
    'FE', 'FI', 'FL', 'FO', 'FR', 'FU', 'GA', 'GD', 'GE', 'GI', 'GL', 'GO', 'GR', 'GU', 'HA',
    'HE', 'HO', 'I-', 'IN', 'JO', 'JW', 'KA', 'KE', 'KI', 'KL', 'KN', 'KO', 'KR', 'KU', 'L',
    'LA', 'LE', 'LI', 'LO', 'LU', 'MA', 'MC', 'ME', 'MG', 'MI', 'MO', 'MU', 'MY', 'NE', 'NI',
    'NO', 'NY', 'OD', 'OF', 'OG', 'OK', 'ON', 'OR', 'OS', 'OT', 'OU', 'OV', 'PA', 'PE', 'PH',
    'PI', 'PL', 'PO', 'PR', 'PU', 'QU', 'RA', 'RE', 'RI', 'RO', 'RU', 'RY', 'SA', 'SC', 'SE',
    'SF', 'SH', 'SI', 'SL', 'SM', 'SN', 'SO', 'SP', 'ST', 'SU', 'SW', 'SY', 'TA', 'TE', 'TH',
    'TI', 'TO', 'TR', 'TS', 'TU', 'TW', 'UN', 'UR', 'V-', 'VA', 'VE', 'VI', 'VO', 'WA', 'WE',
    'WH', 'WI', 'WO', 'WR', 'WS', 'WY', 'X-', 'YA', 'YO', 'ZB', 'ZE',
]

# First items the browser's examples quote.
GEO_FIRST_ITEMS = {
    "MA": 1, "010": 1, "012": 2, "RI": 20, "NY": 44, "100": 44, "101": 117, "DC": 172,
    "CA": 358, "900": 358, "WA": 455, "AUSTRALIA": 465, "CANADA": 479,
    "UNITED KINGDOM": 512, "USSR": 539,
}

# Counts shown in the GEO box for these rows.
GEO_COUNTS = {"MA": 19, "010": 1, "NY": 118, "CA": 79, "WA": 10, "984": 1, "AUSTRALIA": 13}

# Name-order positions quoted for these keys (ZE's is also item count after loading).
NAME_POSITIONS = {
    "AB": 1, "AC": 2, "AD": 4, "CO": 103, "CR": 126, "F": 175, "FA": 176, "I-": 246,
    "MA": 293, "RY": 401, "SA": 402, "SM": 436, "SN": 441, "X-": 534, "ZB": 538, "ZE": 539,
}

# The widest bracket between two neighbouring keys: 23 positions, from CO to CR.
WIDEST_NAME_BRACKET = ("CO", "CR", 23)

# The profile screen's counts.
PROFILE = {"records": 539, "keywords": 81, "geos": 242, "scfs": 192, "states": 41,
           "countries": 9, "with_address": 539, "without_address": 0}

# Shape of the keyword table: rows with one item, two items, and a .KP group.
KEYWORD_SHAPE = {"one": 44, "two": 7, "group": 30}

# Pair compression: 132 pairs of characters 32..89; the data file must end at most
# this fraction of the expanded texts.
PAIR_COUNT = 132
PAIR_LOW, PAIR_HIGH = 32, 89
MAX_COMPRESSED_RATIO = 0.70
