#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus (fuzz/corpus/<target>/seed-*).

Each seed is laid out as its target reads its input (see the comment at the top of
fuzz/<target>.cpp). Crashes found by fuzzing are committed next to them as crash-<what>
and are not touched here. Run from anywhere: python3 fuzz/make_seeds.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(ROOT, "tools"))
from edition_format import le16, le32, stored_files  # noqa: E402


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


# fuzz_edition: flags, .RP/.KP/.NP lengths, their bytes, then the data file.
EMBEDDED = 1
ABSENT = {"cdb": 2, "rp": 4, "kp": 8, "np": 16}


def edition(rp=b"", kp=b"", np=b"", cdb=b"", flags=0):
    return bytes([flags]) + le16(len(rp), len(kp), len(np)) + rp + kp + np + cdb


def editions():
    # Three items; pair codes (123..254) in the text, names in the order 2, 3, 1; the first
    # keyword's .KP group is items 2 and 3.
    rp, cdb = stored_files(b"ZEBRA WORKS*1 MAIN ST:PUBLISHER",
                           b"ACME CO*12 MAIN\x7b\x80ST*BOSTON MA 01234:PR",
                           b"BEE\xfe PRESS**X:Y*Z")
    sound = dict(rp=rp, kp=le16(2, -3), np=le16(2, 3, 1), cdb=cdb)
    write("fuzz_edition", "sound-3-items", edition(**sound))
    write("fuzz_edition", "sound-3-items-embedded-tables", edition(flags=EMBEDDED, **sound))
    write("fuzz_edition", "one-item", edition(le32(1), b"", le16(1), b"ONLY ONE*LINE"))
    # Records 1, 6, 6 and 12 data bytes: items of 5, 0 and 7 bytes.
    write("fuzz_edition", "records-1-6-6-data-12",
          edition(le32(1, 6, 6), b"", le16(1, 2, 3), b"AAAAABBBBBBB"))
    write("fuzz_edition", "empty-files", edition())
    write("fuzz_edition", "empty-input", b"")
    for name, bit in ABSENT.items():
        write("fuzz_edition", "missing-" + name, edition(flags=bit, **sound))
    write("fuzz_edition", "all-missing", edition(flags=sum(ABSENT.values())))
    bad_rp = {
        "decreasing": le32(1, 10, 5),
        "zero": le32(0, 0, 0),
        "negative": le32(1, -5, 6),
        "huge": le32(1, 0x7FFFFFFF, 6),
        "most-negative": le32(-0x80000000, 1, 0x7FFFFFFF),
        "last-past-data": le32(1, 2, 0x7FFFFFFF),
        "past-data": le32(1, 6, 100),
        "gap-of-32768": le32(1, 32769, 32770),
        "length-not-multiple-of-4": le32(1, 6) + b"\x06\x00",
        # No whole record: no item, and item 1 read in its place has no end but record 2.
        "partial-record": b"\x01\x00\x00",
        "one-zero-byte": b"\x00",
    }
    for name, rp_bytes in bad_rp.items():
        write("fuzz_edition", "rp-" + name, edition(rp_bytes, le16(2, -3), le16(1, 2, 3), cdb))
    write("fuzz_edition", "kp-group-never-ending",
          edition(rp, le16(*([2, 3] * 40)), le16(1, 2, 3), cdb))
    write("fuzz_edition", "kp-zero-records", edition(rp, le16(0, 0, 0, 0), le16(1, 2, 3), cdb))
    write("fuzz_edition", "kp-negative-first", edition(rp, le16(-1, -2), le16(1, 2, 3), cdb))
    write("fuzz_edition", "np-zero-negative-above-count",
          edition(rp, b"", le16(0, -5, 4, 40000, 3, 1), cdb))
    write("fuzz_edition", "np-short", edition(rp, b"", le16(3), cdb))
    every_byte = bytes(range(256))
    rp2, cdb2 = stored_files(b"BYTES*" + every_byte, every_byte[::-1])
    write("fuzz_edition", "data-every-byte", edition(rp2, b"", le16(2, 1), cdb2))
    write("fuzz_edition", "data-every-byte-embedded-tables",
          edition(rp2, b"", le16(2, 1), cdb2, flags=EMBEDDED))


# fuzz_tables: keyword, geo and name-prefix row counts, item count, then the carried block.
def tables(kc, gc, nc, items, block):
    return le16(kc, gc, nc, items) + block


def rows(*lines, end=b"\x1a"):
    return b"".join(l + b"\r" for l in lines) + end


def carried_tables():
    with open(os.path.join(ROOT, "data", "tables.txt"), "rb") as f:
        block = f.read()
    with open(os.path.join(ROOT, "data", "pairs.bin"), "rb") as f:
        pairs = f.read()
    write("fuzz_tables", "embedded-edition", tables(81, 242, 161, 539, block))
    write("fuzz_tables", "pair-table", tables(0, 0, 0, 0, pairs))
    small = [b'"-1",1,1', b'"ART",2,-3', b'"BOOK",1,0', b'"MA",1', b'"010",1', b'".",3',
             b'"AB",1', b'"C",2', b'"ZE",3']
    write("fuzz_tables", "small", tables(3, 3, 3, 3, rows(*small)))
    write("fuzz_tables", "dot-row-not-last", tables(1, 3, 1, 3, rows(
        b'"A",1,0', b'".",1', b'"MA",1', b'"010",1', b'"AB",1')))
    write("fuzz_tables", "quote-missing", tables(3, 3, 3, 3, rows(b'"-1,1,1', *small[1:])))
    write("fuzz_tables", "quote-never-closed", tables(1, 0, 0, 1, b'"ART,10,3'))
    write("fuzz_tables", "number-above-16-bit", tables(1, 1, 1, 1, rows(
        b'"ART",32768,3', b'"MA",1', b'"AB",1')))
    write("fuzz_tables", "number-below-16-bit", tables(1, 1, 1, 1, rows(
        b'"ART",1,3', b'"MA",-32769', b'"AB",1')))
    write("fuzz_tables", "numbers-at-16-bit-ends", tables(1, 1, 1, 1, rows(
        b'"ART",-32768,-99999999999', b'"MA",32767', b'"AB",-32768')))
    write("fuzz_tables", "byte-26-early", tables(3, 3, 3, 3, rows(*small[:4], end=b"\x1a") +
                                                rows(*small[4:])))
    write("fuzz_tables", "unquoted-blanks-lf", tables(2, 1, 1, 5, rows(
        b' ART , 10 , 3\n', b'BOOK,+7,-1x', b'  MA,1', b'AB,1\n')))
    write("fuzz_tables", "quote-inside-unquoted", tables(1, 1, 1, 1, rows(
        b'A"B,1,0', b'"MA"x,1', b'"",2')))
    write("fuzz_tables", "keyword-count-past-capacity", tables(1700, 0, 0, 0, rows(*small)))
    write("fuzz_tables", "geo-count-past-capacity", tables(0, 901, 0, 0, rows(*small)))
    write("fuzz_tables", "name-prefix-count-past-capacity", tables(0, 0, 500, 0, rows(*small)))
    write("fuzz_tables", "empty", b"")
    write("fuzz_tables", "every-byte", tables(2, 2, 2, 2, bytes(range(256)) * 2))


# fuzz_expand: flags, separator, (with flag 1) 264 pair characters, then the stored text.
def expand(text, sep=b"*", pairs=None):
    if pairs is None:
        return b"\x00" + sep + text
    return b"\x01" + sep + pairs + text


def expansions():
    every_byte = bytes(range(256))
    write("fuzz_expand", "every-byte", expand(every_byte))
    write("fuzz_expand", "every-byte-pairs-of-every-byte",
          expand(every_byte, pairs=(every_byte + every_byte)[:264]))
    # Pairs made of marks only: every code byte expands to ":*", "**" or "::".
    write("fuzz_expand", "pairs-of-marks", expand(bytes(range(123, 255)),
                                                  pairs=b":***::" * 44))
    write("fuzz_expand", "lines-and-blocks", expand(b"A*B:C"))
    write("fuzz_expand", "double-star", expand(b"A**B"))
    write("fuzz_expand", "mark-first", expand(b"*A"))
    write("fuzz_expand", "thirteen-lines", expand(b"*".join(b"L%d" % i for i in range(1, 14))))
    write("fuzz_expand", "line-of-50", expand(b"X" * 50))
    write("fuzz_expand", "120-lines", expand(b"*".join(b"%d" % i for i in range(120))))
    write("fuzz_expand", "1000-separators", expand(b"*" * 1000))
    write("fuzz_expand", "1000-blocks", expand(b":" * 1000))
    write("fuzz_expand", "separator-colon", expand(b"A:B*C::", sep=b":"))
    write("fuzz_expand", "separator-zero", expand(b"A\x00B\x00", sep=b"\x00"))
    write("fuzz_expand", "empty", b"")
    write("fuzz_expand", "flags-only", b"\x01")


# fuzz_source, fuzz_vcard, fuzz_csv: the input is the whole file.
def sources():
    small = (b"item\nname: STARPORT BOOKS\nline: 14 ORBIT WAY\ncity: SPRINGFIELD\nstate: MA\n"
             b"zip: 01103\nphone: (413) 555-0123\nkeywords: BOOKSTORE DB\nend\n\n"
             b"item\nname: KELP CLUB\nline: DUNEDIN 9016\ncountry: NEW ZEALAND\n"
             b"keywords: CLUB DB\nend\n\nitem\nname: NOWHERE\nkeywords: DB\nend\n")
    write("fuzz_source", "three-items", small)
    write("fuzz_source", "crlf-and-comments", b"# c\r\n" + small.replace(b"\n", b"\r\n"))
    with open(os.path.join(ROOT, "editions", "sample", "items.txt"), "rb") as f:
        sample = f.read()
    write("fuzz_source", "sample-first-40", b"\nend\n".join(sample.split(b"\nend\n")[:40]) + b"\nend\n")
    write("fuzz_source", "problems", b"end\nitem\nname:\nstate: ma\nzip: 1\ncity: X\n"
          b"country: UK\nkeywords: A A\nfoo: bar\nitem\n")
    write("fuzz_source", "city-looks-like-a-location",
          b"item\nname: A\ncity: X, MA 01002\nstate: MA\nzip: 01002\nkeywords: K\nend\n")
    write("fuzz_source", "empty", b"")


def vcards():
    write("fuzz_vcard", "v4", b"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Starport Books\r\n"
          b"ADR;TYPE=work:;Suite 2;14 Orbit Way;Springfield;MA;01103-1234;USA\r\n"
          b"TEL;VALUE=uri;TYPE=work:tel:+1-413-555-0123\r\nCATEGORIES:books,mail order\r\n"
          b"END:VCARD\r\n")
    write("fuzz_vcard", "v3-folded-escaped", b"BEGIN:VCARD\nVERSION:3.0\nN:Smith;John;;Dr.;\n"
          b"ADR:;;1 Long St\\nBack Bu\n ilding;Boston;Massachusetts;02101;United States\n"
          b"TEL;TYPE=HOME,VOICE:617 555 01\n\t02\nCATEGORIES:a\\,b,c\nEND:VCARD\n")
    write("fuzz_vcard", "v21-quoted-printable",
          b"BEGIN:VCARD\r\nVERSION:2.1\r\nORG;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:"
          b"Caf=E9 M=FCller;Sales\r\nADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Gro=C3=9Fe Str=\r\n"
          b"a=C3=9Fe 1;M=C3=BCnchen;;80331;DE\r\nTEL;WORK;FAX:+49 89\r\nEND:VCARD\r\n")
    write("fuzz_vcard", "abook-no-version", b"BEGIN:VCARD\nFN:J\xc3\xbcrgen\nN:G;J\n"
          b"ADR:;;Kelp St 9;Dunedin;;9016;New Zealand\nTEL;CELL:021\nEND:VCARD\n\n"
          b"BEGIN:VCARD\nFN:Ann\nADR:;Apt 2;1 Elm;Austin;TX;78701;\nEND:VCARD\n")
    write("fuzz_vcard", "nested-and-unended", b"BEGIN:VCARD\nFN:One\nAGENT:BEGIN:VCARD\n"
          b"BEGIN:VCARD\nFN:Agent\nEND:VCARD\nEND:VCARD\nBEGIN:VCARD\nFN:Two=\n")
    write("fuzz_vcard", "same-scf-two-states", b"".join(
        b"BEGIN:VCARD\nFN:P%d\nADR:;;;C;%s;%s;\nEND:VCARD\n" % (i, st, z)
        for i, (st, z) in enumerate([(b"MA", b"01002"), (b"RI", b"01003"), (b"MA", b"01004"),
                                     (b"RI", b"02840"), (b"MA", b"02101"), (b"NY", b"10001")])))
    write("fuzz_vcard", "empty", b"")


def csvs():
    write("fuzz_csv", "ours", b"number,name,line 1,city,state,zip,country,phone 1,keywords\r\n"
          b"1,ZETA BOOKS,1 FIRST ST,AMHERST,MA,01002,,(413) 555-0101,DB BOOKS\r\n"
          b"2,\"SMITH, JONES\",\"9 WAY\nFLAT 2\",,,,CANADA,,DB\r\n")
    write("fuzz_csv", "google", b"Name,Group Membership,Phone 1 - Type,Phone 1 - Value,"
          b"Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
          b"Address 1 - Country\nAnn Lee,* myContacts ::: Club,Mobile,555 ::: 556,1 Elm,Austin,"
          b"TX,78701,United States\n")
    write("fuzz_csv", "outlook-semicolons", b"First Name;Last Name;Company;Business Street;"
          b"Business City;Business State;Business Postal Code;Business Fax;Categories\n"
          b"Bob;Ray;Acme;2 Oak;Portland;OR;97201;503;\"Work;VIP\"\n")
    write("fuzz_csv", "thunderbird-cp1252", b"First Name,Last Name,Display Name,Home Address,"
          b"Home City,Home ZipCode,Home Country\nJ\xf6rg,G,J\xf6rg G,Hauptstr. 5,Berlin,10115,DE\n")
    write("fuzz_csv", "no-header", b"\"STARPORT BOOKS\",\"\",\"\"\n")
    write("fuzz_csv", "unclosed-quote", b"name,city\n\"A,B\n")
    write("fuzz_csv", "empty", b"")


# fuzz_merge: a source, a zero byte, then the address book merged into it.
def merges():
    source = (b"# mine\nitem\nname: ANN LEE\nline: 1 MAIN ST\ncity: AMHERST\nstate: MA\n"
              b"zip: 01002\nphone: 413-555-0101 (CELL)\nphone: (800) 555-0000 (DESK)\n"
              b"keywords: VIP FRIENDS\nend\n")
    recorded = b"# uid: one\n# imported: 851fc64c 7ec73e31 b1edc88b\n" + source[7:]
    ann = (b"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:one\r\nFN:Ann Lee\r\n"
           b"ADR:;;9 Elm St;Amherst;MA;01002;USA\r\nTEL;TYPE=CELL:413-555-0199\r\n"
           b"CATEGORIES:Friends,Work\r\nEND:VCARD\r\n")
    others = (b"BEGIN:VCARD\nFN:Ann Lee\nTEL:413 555 0101\nEND:VCARD\n"
              b"BEGIN:VCARD\nFN:Cy New\nEND:VCARD\nBEGIN:VCARD\nFN:Cy New\nEND:VCARD\n")
    write("fuzz_merge", "by-hand-no-record", source + b"\0" + ann)
    write("fuzz_merge", "recorded-uid", recorded + b"\0" + ann)
    write("fuzz_merge", "name-and-phone-and-twins", recorded + b"\0" + others)
    write("fuzz_merge", "crlf-csv", source.replace(b"\n", b"\r\n") + b"\0" +
          b"Name,Phone 1 - Value,Address 1 - Postal Code\nAnn Lee,413-555-0101,01002\n")
    write("fuzz_merge", "empty-source", b"\0" + ann)
    write("fuzz_merge", "empty", b"")


if __name__ == "__main__":
    editions()
    carried_tables()
    expansions()
    sources()
    vcards()
    csvs()
    merges()
