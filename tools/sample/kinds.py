"""Kinds of item and the keywords they carry: the special and pinned items the carried
keyword table names one by one, the quotas and weights of the kinds, the optional
keywords."""


# Every item of a kind carries its kind's keyword.
CORE = {'CON': 'CONVENTION', 'MAG': 'PUBLICATION', 'PUB': 'PUBLISHER',
        'STORE': 'BOOKSTORE', 'DEALER': 'DEALER', 'ART': 'ART'}

# Items whose keywords the carried keyword table names one by one: every keyword with one
# or two items, every first item. (kind, keywords, name or None for a made-up one).
SPECIALS = {
    1: ('CON', 'CONVENTION PR', 'NEW ENGLAND SF CONVENTION'),
    3: ('CLUB', 'PR SMALL-PRESS', 'PAPER MOON SMALL PRESS COOPERATIVE'),
    4: ('CLUB', 'CALENDAR PR', 'NORTHEAST CONVENTION CALENDAR/THE'),
    5: ('MAG', 'MAGAZINE MARKET PR PUBLICATION VIP', 'FAR HORIZONS MAGAZINE'),
    6: ('PUB', 'MARKET PR PUBLISHER', None),
    10: ('ART', 'ART MUSIC PR', 'HARPER/LYNN'),
    11: ('CLUB', 'GAY PR', 'LAVENDER DRAGON SF SOCIETY'),
    12: ('PUB', 'BOOK-PUBLISHER MARKET PR PUBLISHER', None),
    22: ('PERSON', 'EDITOR PR VIP', None),
    28: ('DEALER', 'CATALOG DEALER', None),
    32: ('ART', 'ART ART-PR GALLERY PR PR-ART', 'GRYPHON GALLERY/THE'),
    33: ('PUB', 'LOBBYING-GUIDE PR PRESS PUBLISHER', 'ORBITAL FRONTIER PRESS'),
    40: ('STORE', '-1 BOOKSTORE', None),
    42: ('DEALER', 'BOOKSELLER CATALOG DEALER MAIL-ORDER', None),
    48: ('STORE', 'BOOKSTORE COMICS', None),
    50: ('PUB', 'HUMAN-POTENTIAL-MOVEMENT PUBLISHER', 'INNER SPACE PRESS'),
    74: ('ART', 'ART CA', 'CARTOON ARTS AGENCY'),
    87: ('MAG', 'MAGAZINE PR PUBLICATION SCIENCE', 'QUASAR SCIENCE REVIEW'),
    98: ('CLUB', 'BOOK-PR POLITICAL-PR PR', 'RAMPART PUBLICITY ASSOCIATES'),
    126: ('MAG', 'MARKET POETRY PUBLICATION SMALL-PRESS', 'STARLIGHT VERSE QUARTERLY'),
    129: ('PERSON', 'WRITER', None),
    144: ('CLUB', 'BOOK-CLUB', 'MOONSTONE BOOK CLUB'),
    147: ('PERSON', 'AUTHOR PR VIP', None),
    155: ('PUB', 'AUDIOTAPES CATALOG', 'ECHO CHAMBER AUDIO THEATRE'),
    172: ('PUB', 'PR VIDEO', 'CAPITOL VIDEO PRODUCTIONS'),
    180: ('STORE', 'BOOKSTORE FANTASY OCCULTISM', 'CRESCENT MOON OCCULT BOOKS'),
    198: ('CLUB', 'AT ECOLOGY POLITICAL PR', 'GREEN PLANET ALTERNATIVES'),
    212: ('CLUB', 'LESBIAN PR', 'AMAZON WOMEN SF COLLECTIVE'),
    244: ('PUB', 'HUMAN-POTENTIAL-MOVEMENT PUBLISHER', 'EVOLVING MIND PRESS'),
    291: ('PUB', 'CATALOG GAME-SOFTWARE SOFTWARE', 'PIXEL DRAGON SOFTWARE'),
    293: ('PUB', 'FILM FILM-PR PR PR-FILM', 'SILVER SCREEN PUBLICITY'),
    294: ('CLUB', 'FILM', 'FANTASTIC FILM SOCIETY'),
    305: ('PERSON', 'PR REVIEWER/SMALL-PRESS SMALL-PRESS-REVIEWER', None),
    311: ('PUB', 'BOARDGAMES CATALOG GAMES PLAY-BY-MAIL-GAMES ROLE-PLAYING-GAMES',
          'TWIN MOONS GAMES'),
    327: ('DEALER', 'CATALOG DEALER MAIL-ORDER PLASTIC-MODELS', 'KITBASH MODEL SUPPLY'),
    332: ('PUB', 'PORNOGRAPHY PUBLISHER', 'VELVET NIGHTS PRESS'),
    347: ('CLUB', 'PR THEATER', 'ODYSSEY STAGE COMPANY'),
    355: ('CLUB', 'AT ECOLOGY PR', 'TERRA NOVA TECHNOLOGY GROUP'),
    356: ('ART', 'ART FRACTALS', 'MANDELBROT DREAMS STUDIO'),
    362: ('CLUB', 'F&V PR', 'NOCTURNE VAMPIRE SOCIETY'),
    372: ('DEALER', 'BOOKS DEALER JAPANIMATION VIDEO', 'ROCKET PUNCH VIDEO'),
    384: ('DEALER', 'AUDIOTAPES BOOKS-ON-TAPE CATALOG MAIL-ORDER', 'SPOKEN WORLDS AUDIO'),
    398: ('DEALER', 'COSTUMES MAIL-ORDER', 'MASQUERADE COSTUME WORKS'),
    401: ('PUB', 'AMIGA DUNGEONS&DRAGONS GAMES IBM SOFTWARE', 'WIZARDWARE SOFTWARE'),
    402: ('DEALER', 'CATALOG MOVIES/OLD OLD-MOVIES TV VIDEO', 'TIMELESS TELEVISION ARCHIVE'),
    404: ('PERSON', 'PR REVIEWER/SMALL-PRESS SMALL-PRESS-REVIEWER', None),
    408: ('CLUB', 'PR PUBLISHERS', 'PACIFIC SF PUBLISHERS ASSOCIATION'),
    413: ('ART', 'ART GRAPHICS', 'VECTOR GRAPHICS STUDIO'),
    419: ('MAG', 'DIRECTORY FAN-DIRECTORY PUBLICATION', 'FANDOM DIRECTORY/THE'),
    420: ('PERSON', 'MAIL-ORDER OSWIN-T-GRALE-BOOKS', 'GRALE/OSWIN T'),
    435: ('PERSON', 'NEBULA-JURY VIP', None),
    446: ('PUB', 'CATALOG MAIL-ORDER SOFTWARE', 'CASCADE SOFTWORKS'),
    454: ('CLUB', 'LIBRARY', 'SOUTHERN OREGON SF LIBRARY'),
    457: ('DEALER', 'CATALOG DEALER WEIRD-STUFF!', 'ODDITORIUM/THE'),
    463: ('DEALER', 'BOOKSELLER MAIL-ORDER SURVIVALIST-BOOKS', 'LAST OUTPOST BOOKS'),
    528: ('DEALER', 'BOOK-DISTRIBUTOR CATALOG DISTRIBUTOR/BOOK', 'ALBION BOOK DISTRIBUTORS'),
}

# Phone marks of some special items: (CS) customer service, (TS) technical support,
# (BBS) a bulletin board. '' is a plain number.
SPECIAL_PHONES = {
    291: ['', 'CS', 'TS'],
    401: ['', 'CS', 'TS', 'BBS'],
    446: ['', 'TS', 'BBS'],
    311: ['', 'CS'],
    384: ['', 'CS'],
    528: [''],
}

# Items whose kind and name are fixed but whose keywords follow the rules: (where, kind,
# name, town). 'where' is ('scf', code) or ('country', name): the first free item there;
# a foreign item can be moved to the town its name speaks of.
PINNED = [
    (('country', 'BULGARIA'), 'CLUB', 'SOFIA SF CLUB', None),
    (('country', 'POLAND'), 'CLUB', 'GDANSK FANTASY CLUB', '80-952 GDANSK'),
    (('country', 'POLAND'), 'PERSON', 'ZBIKOWSKI/JAN', '30-001 KRAKOW'),
    (('country', 'USSR'), 'PERSON', 'DMITRIEV/SERGEI', None),
    (('country', 'UNITED KINGDOM'), 'PERSON', 'SMYTHE/NIGEL', None),
    (('country', 'UNITED KINGDOM'), 'CLUB', 'YORKSHIRE SF SOCIETY', 'YORK YO1 2HB'),
    (('country', 'NORWAY'), 'CLUB', 'OSLO SF SOCIETY', '0130 OSLO 1'),
    (('country', 'AUSTRALIA'), 'CLUB', 'KOALA SF CLUB', None),
    (('scf', '200'), 'CLUB', 'DC AREA SF READERS', None),
    (('scf', '730'), 'CLUB', 'OKIE SF SOCIETY', None),
    (('scf', '061'), 'CLUB', 'YANKEE SF ASSOCIATION', None),
    (('scf', '303'), 'CLUB', 'KUDZU SF SOCIETY', None),
    (('scf', '191'), 'CLUB', 'I-95 FANTASY FELLOWSHIP', None),
    (('scf', '212'), 'CLUB', 'WSFX RADIO SF HOUR', None),
    (('scf', '480'), 'DEALER', 'MG BOOK SERVICE', None),
    (('scf', '752'), 'DEALER', 'JWR ENTERPRISES', None),
    (('scf', '100'), 'PERSON', 'SMITH/JOHN', None),
    (('scf', '941'), 'ART', 'SMITH/ZOE', None),
    (('scf', '606'), 'PERSON', 'SMITH/MARY', None),
    (('scf', '972'), 'MAG', 'SMOKE AND MIRRORS FANZINE', None),
    (('scf', '481'), 'PERSON', 'SNOW/ELLEN', None),
    (('scf', '787'), 'PERSON', 'RYAN/KATHLEEN', None),
]

# How many of the remaining items are of each kind.
KIND_QUOTA = {'CON': 145, 'MAG': 70, 'PUB': 80, 'STORE': 28, 'DEALER': 28, 'ART': 9,
              'CLUB': 80, 'PERSON': 43}

# Weights of the kinds by place: New York publishing, fandom abroad, the rest.
KIND_WEIGHTS = {
    'manhattan': {'PUB': 6, 'MAG': 4, 'CON': 0.4, 'CLUB': 0.4, 'PERSON': 1.5, 'STORE': 1,
                  'DEALER': 1, 'ART': 1.5},
    'foreign': {'CON': 4, 'CLUB': 4, 'MAG': 2, 'PUB': 1.2, 'STORE': 1, 'DEALER': 1,
                'PERSON': 0.8, 'ART': 0.5},
    'other': {'CON': 3, 'CLUB': 2, 'MAG': 1.2, 'PUB': 0.8, 'STORE': 1, 'DEALER': 1,
              'PERSON': 1, 'ART': 0.3},
}

# Keywords given to some items beyond the fixed ones: (keyword, weight by kind). How many
# follows from the carried table. Each list draws from items after the keyword's first.
OPTIONAL = [
    ('PUBLISHER', {'MAG': 1}),
    ('MAGAZINE', {'MAG': 1}),
    ('MARKET', {'MAG': 3, 'PUB': 1.5}),
    ('SMALL-PRESS', {'MAG': 2, 'PUB': 2}),
    ('PR', {'CON': 5, 'MAG': 4, 'PUB': 3, 'CLUB': 3, 'PERSON': 2, 'ART': 3, 'STORE': 1,
            'DEALER': 0.5}),
    ('CALENDAR', {'CLUB': 3, 'CON': 2, 'MAG': 1}),
    ('CATALOG', {'DEALER': 3, 'STORE': 2, 'PUB': 1}),
    ('MAIL-ORDER', {'DEALER': 3, 'STORE': 2}),
    ('BOOKSELLER', {'DEALER': 3, 'STORE': 1}),
    ('VIP', {'PERSON': 6, 'CON': 1, 'PUB': 1, 'MAG': 1}),
    ('EDITOR', {'PERSON': 1}),
    ('BOOK-PUBLISHER', {'PUB': 1}),
    ('BOOK-PR', {'PUB': 1}),
    ('ART-PR', {'ART': 1}),
    ('GALLERY', {'ART': 1}),
    ('-1', {'STORE': 1}),
    ('COMICS', {'STORE': 2, 'DEALER': 1}),
    ('ECOLOGY', {'CLUB': 1}),
    ('MUSIC', {'PERSON': 1, 'CLUB': 1, 'ART': 1}),
    ('POETRY', {'MAG': 1}),
    ('PRESS', {'PUB': 1}),
]
# Two keywords that name the same items.
SAME_ITEMS = {'PR-ART': 'ART-PR'}

# A few items are made to overflow the 11 x 44 ITEM box.
TALL_ITEMS = 5          # more than 11 lines
LONG_NAME_ITEMS = 3     # a name over 44 characters
