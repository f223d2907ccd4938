#!/usr/bin/env python3
"""Writes the source of a maximum edition: 32,767 items and a data file near 16 MB.

Used by the benchmarks to compare the browser's cost per key on the sample edition and on
the largest edition the format can hold. Deterministic: the same file every run.

    tools/make_max_edition.py OUT/items.txt [--text-bytes N]

--text-bytes sets the expanded bytes each item is brought near (default 800); with 0 the items
keep only their name, address, telephones and keywords, about the length of the sample's, which
lets the benchmarks tell what the number of items costs from what the length of an item costs.
"""
import os
import random
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from edition_format import item_source_lines  # noqa: E402

ITEMS = 32767
TARGET_TEXT_BYTES = 800  # expanded bytes per item; the pairs bring it near 16 MB stored

STATES = [  # (state, first SCF, number of SCFs) in ZIP order
    ("MA", 10, 18), ("RI", 28, 2), ("NH", 30, 9), ("ME", 39, 11), ("VT", 50, 10),
    ("CT", 60, 10), ("NJ", 70, 20), ("NY", 100, 50), ("PA", 150, 47), ("DE", 197, 3),
    ("DC", 200, 6), ("MD", 206, 14), ("VA", 220, 27), ("WV", 247, 22), ("NC", 270, 20),
    ("SC", 290, 10), ("GA", 300, 20), ("FL", 320, 30), ("AL", 350, 19), ("TN", 370, 16),
    ("MS", 386, 12), ("KY", 400, 28), ("OH", 430, 30), ("IN", 460, 20), ("MI", 480, 20),
    ("IA", 500, 29), ("WI", 530, 20), ("MN", 550, 18), ("SD", 570, 8), ("ND", 580, 9),
    ("MT", 590, 10), ("IL", 600, 30), ("MO", 630, 26), ("KS", 660, 20), ("NE", 680, 14),
    ("LA", 700, 15), ("AR", 716, 14), ("OK", 730, 20), ("TX", 750, 50), ("CO", 800, 17),
    ("WY", 820, 12), ("ID", 832, 7), ("UT", 840, 8), ("AZ", 850, 16), ("NM", 870, 15),
    ("NV", 889, 10), ("CA", 900, 62), ("HI", 967, 2), ("OR", 970, 10), ("WA", 980, 15),
    ("AK", 995, 5),
]
COUNTRIES = ["ARGENTINA", "AUSTRALIA", "AUSTRIA", "BELGIUM", "BRAZIL", "CANADA", "DENMARK",
             "FINLAND", "FRANCE", "GERMANY", "HOLLAND", "ICELAND", "IRELAND", "ITALY", "JAPAN",
             "MEXICO", "NEW ZEALAND", "NORWAY", "POLAND", "SPAIN", "SWEDEN", "UNITED KINGDOM"]
WORDS = ["STAR", "GALAXY", "DRAGON", "NEBULA", "ROCKET", "WIZARD", "ORBIT", "COMET", "QUEST",
         "SAGA", "ROBOT", "PLANET", "MOON", "EMPIRE", "FUTURE", "LEGEND", "PORTAL", "CASTLE",
         "TIME", "VOID", "ECHO", "FORGE", "HARBOR", "SUMMIT", "VALLEY", "RIVER", "TOWER"]
KINDS = ["BOOKS", "PRESS", "COMICS", "GAMES", "CLUB", "SOCIETY", "GALLERY", "VIDEO", "MAGAZINE",
         "CONVENTION", "DISTRIBUTORS", "STUDIO", "ARCHIVE", "LIBRARY", "TRADING CO"]
STREETS = ["MAIN ST", "OAK AVE", "ELM ST", "MAPLE DR", "PARK PL", "HIGH ST", "LAKE RD",
           "HILL ST", "MILL LN", "RIVER RD", "FOREST AVE", "CEDAR CT"]
LETTERS = "ABCDEFGHIJKLMNOPRSTUVWY"


def keyword_names():
    out = []
    for a in WORDS:
        for b in KINDS:
            out.append(a + "-" + b.replace(" ", "-"))
    return out[:1600]


def main():
    args = sys.argv[1:]
    if args and args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return
    target = TARGET_TEXT_BYTES
    if len(args) == 3 and args[1] == "--text-bytes":
        target = int(args[2])
    elif len(args) != 1 or args[0].startswith("-"):
        sys.exit("usage: make_max_edition.py OUT/items.txt [--text-bytes N]")
    out = open(args[0], "w", encoding="ascii", newline="\n")
    rng = random.Random(1992)
    keywords = keyword_names()
    # 32,767 distinct names spread over 23 x 21 two-letter beginnings (483 keys).
    firsts = [a + b for a in LETTERS for b in "ABCDEFGHIJKLMNOPRSTUW"]
    names = []
    for i in range(ITEMS):
        key = firsts[i % len(firsts)]
        names.append("%s%s %s %05d" % (key, rng.choice(WORDS), rng.choice(KINDS), i))
    rng.shuffle(names)

    # Three of every four SCFs keep the geo table (states, SCFs, countries) under 900 rows.
    scfs = [(st, first + k) for st, first, n in STATES for k in range(max(1, n * 3 // 4))]
    us_items = ITEMS - 2000
    per_scf = us_items // len(scfs)
    item = 0
    keyword_uses = {}

    def record(location):
        nonlocal item
        name = names[item]
        item += 1
        lines = ["%d %s %s" % (rng.randint(1, 9999), rng.choice(WORDS), rng.choice(STREETS))]
        if rng.random() < 0.3:
            lines.append("SUITE %d" % rng.randint(1, 900))
        phones = ["(%03d) 555-01%02d" % (rng.randint(201, 989), rng.randint(0, 99))
                  for _ in range(rng.randint(1, 3))]
        kws = set()
        while len(kws) < 4:
            k = rng.choice(keywords)
            if keyword_uses.get(k, 0) < 2000:
                kws.add(k)
        for k in kws:
            keyword_uses[k] = keyword_uses.get(k, 0) + 1
        # Long descriptive lines bring the item near the target size.
        notes = []
        size = len(name) + sum(len(x) for x in lines + phones) + 60
        while size < target:
            note = " ".join(rng.choice(WORDS) for _ in range(6))
            notes.append(note)
            size += len(note) + 1
        rec = dict(location, name=name, lines=lines + notes, phones=phones, keywords=sorted(kws))
        out.write("\n".join(item_source_lines(rec)) + "\n")

    for index, (state, scf) in enumerate(scfs):
        count = per_scf + (1 if index < us_items - per_scf * len(scfs) else 0)
        for j in range(count):
            zip_code = "%03d%02d" % (scf, min(99, j * 100 // max(count, 1)))
            record({"city": "TOWN %d" % scf, "state": state, "zip": zip_code})
    per_country = (ITEMS - item) // len(COUNTRIES)
    for index, country in enumerate(COUNTRIES):
        count = per_country if index < len(COUNTRIES) - 1 else ITEMS - item
        for _ in range(count):
            record({"country": country})
    assert item == ITEMS
    out.close()


if __name__ == "__main__":
    main()
