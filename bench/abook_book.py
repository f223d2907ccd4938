#!/usr/bin/env python3
"""Writes an edition's items as an abook address book, for the side-by-side bench.

    bench/abook_book.py DUMP.json OUT/addressbook

DUMP.json is `kvmr-edition dump DIR --format json`. Each item becomes one entry, in the
edition's stored order: the name; the first two lines of its address block as address and
address2, the "CITY, ST ZIP" line as city, state and zip, a foreign country as country, and
the rest of the address block as notes; up to four telephone numbers as phone, workphone, fax
and mobile; the keywords as groups. Lines of other blocks that are none of these go to notes
too. abook keeps at most 80 characters of a field, so a long item's notes are cut where it
reads them; everything else of an item fits.
"""
import json
import re
import sys

CITY_LINE = re.compile(r"^(.*), ([A-Z]{2}) (\d{5})$")
PHONE_LINE = re.compile(r"^\(\d{3}\) \d{3}-\d{4}")
PHONE_FIELDS = ["phone", "workphone", "fax", "mobile"]
FIELD_ORDER = ["name", "address", "address2", "city", "state", "zip", "country"] + PHONE_FIELDS + [
    "notes", "groups"]


def blocks(lines):
    out = [[]]
    for line in lines:
        if line == "":
            out.append([])
        else:
            out[-1].append(line)
    return [b for b in out if b]


def entry(item):
    """The abook fields of one dumped item, in abook's own order."""
    fields = {"name": item["name"]}
    notes = []
    phones = []
    keywords = set(item["keywords"])
    country = item.get("location", {}).get("country")
    parts = blocks(item["lines"])
    address = parts[0][1:] if parts else []
    lines = []
    for line in address:
        m = CITY_LINE.match(line)
        if m and "city" not in fields:
            fields["city"], fields["state"], fields["zip"] = m.groups()
        elif country and line == country:
            fields["country"] = country
        else:
            lines.append(line)
    for name, line in zip(["address", "address2"], lines):
        fields[name] = line
    notes += lines[2:]
    for block in parts[1:]:
        for line in block:
            if PHONE_LINE.match(line):
                phones.append(line)
            elif not set(line.split()) <= keywords:  # not the keyword list
                notes.append(line)
    for name, phone in zip(PHONE_FIELDS, phones):
        fields[name] = phone
    if notes:
        fields["notes"] = " ".join(notes)
    if item["keywords"]:
        fields["groups"] = ",".join(item["keywords"])
    return fields


def write_book(items, path):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
        for n, item in enumerate(items):
            f.write("\n[%d]\n" % n)
            fields = entry(item)
            for k in FIELD_ORDER:
                if k in fields:
                    f.write("%s=%s\n" % (k, fields[k]))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: abook_book.py DUMP.json OUT/addressbook")
    with open(sys.argv[1], encoding="utf-8") as f:
        write_book(json.load(f), sys.argv[2])


if __name__ == "__main__":
    main()
