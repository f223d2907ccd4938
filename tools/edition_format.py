"""The edition format as the Python scripts and tests read and write it, in one place.

Three layers, as the edition tool and the browser see them:

- the source (editions/FORMAT.md): `parse_source` reads a source text into records,
  `item_source_lines` writes one record back; a record is a dict with 'name', 'lines',
  'phones', 'keywords' and either 'city', 'state', 'zip' or 'country' (or neither);
- the item text the tool builds from a record (`item_text`) and what the browser makes of it:
  its NAME (`extract_name`) and its display lines (`display_lines`, `box_lines`);
- the database files: little-endian records (`le16`, `le32`, `read_record`), items stored one
  after the other (`stored_files`), and the pair codes of the data file (`pair_table`,
  `expand`).

Standard library only. Scripts elsewhere in the tree put tools/ on sys.path to import it.
"""

import re
import struct

# The ITEM box: lines and characters a line.
BOX_LINES, BOX_WIDTH = 11, 44
# A keywords field is broken into lines of at most this many characters.
KEYWORD_LINE_WIDTH = BOX_WIDTH

FIELDS = ('name', 'line', 'city', 'state', 'zip', 'country', 'phone', 'keywords')

CDB, RP, KP, NP = 'KVMR.CDB', 'KVMR.RP', 'KVMR.KP', 'KVMR.NP'
DATABASE_FILES = (CDB, RP, KP, NP)
# The tables an edition folder carries beside its files.
CARRIED_FILES = ('tables.txt', 'pairs.bin', 'counts.txt', 'date.txt')
# The first byte of the data file that stands for a pair of characters; 255 stands for none.
FIRST_PAIR_CODE = 123


# ---------------------------------------------------------------------------------------
# The source.

def parse_source(text):
    """The records of a source text (bytes read as latin-1, so every byte is kept) and the
    format errors found, each a message that names its line."""
    items, item, errors = [], None, []
    for number, line in enumerate(text.split('\n'), 1):
        line = line.rstrip('\r')
        if item is None:
            if line.strip() == '' or line.startswith('#'):
                continue
            if line == 'item':
                item = {'at': number, 'fields': []}
            else:
                errors.append('line %d: expected "item", got %r' % (number, line))
            continue
        if line.strip() == '' or line.startswith('#'):
            continue
        if line == 'end':
            items.append(item)
            item = None
            continue
        key, sep, value = line.partition(': ')
        if not sep and line.endswith(':'):
            key, value = line[:-1], ''
        elif not sep:
            errors.append('line %d: not a "key: value" field: %r' % (number, line))
            continue
        if key not in FIELDS:
            errors.append('line %d: unknown field %r' % (number, key))
            continue
        if value.rstrip(' ') == '':
            errors.append('line %d: "%s" has no value' % (number, key))
        item['fields'].append((key, value.rstrip(' '), number))
    if item is not None:
        errors.append('line %d: item without "end"' % item['at'])
    records = [_record(item, errors) for item in items]
    return records, errors


def _record(item, errors):
    rec = {'at': item['at'], 'lines': [], 'phones': []}
    seen = {k: 0 for k in FIELDS}
    for key, value, number in item['fields']:
        seen[key] += 1
        bad = [c for c in value if not 32 <= ord(c) <= 122 or c in ':*']
        if bad:
            errors.append('line %d: %s holds %r, which the format cannot store'
                          % (number, key, ''.join(bad)))
        if key == 'line':
            rec['lines'].append(value)
        elif key == 'phone':
            rec['phones'].append(value)
        else:
            rec[key] = value
    where = 'item at line %d' % item['at']
    if seen['name'] != 1 or seen['keywords'] != 1:
        errors.append('%s: needs exactly one name and one keywords field' % where)
    us = [seen[k] for k in ('city', 'state', 'zip')]
    if us not in ([0, 0, 0], [1, 1, 1]):
        errors.append('%s: city, state and zip come all three or not at all' % where)
    if seen['country'] > 1 or (seen['country'] and seen['state']):
        errors.append('%s: at most one country, never with a state' % where)
    if 'state' in rec and not re.fullmatch('[A-Z]{2}', rec['state']):
        errors.append('%s: state %r is not 2 capital letters' % (where, rec['state']))
    if 'zip' in rec and not re.fullmatch('[0-9]{5}', rec['zip']):
        errors.append('%s: zip %r is not 5 digits' % (where, rec['zip']))
    if 'country' in rec and len(rec['country']) <= 3:
        errors.append('%s: country %r is not longer than 3 characters' % (where, rec['country']))
    name = rec.get('name', '')
    if name == '' or name[0] in '" ':
        errors.append('%s: a name must not be empty or begin with a blank or "' % where)
    rec['keywords'] = rec.get('keywords', '').split()
    for kw in rec['keywords']:
        if not 1 <= len(kw) <= 24 or '"' in kw:
            errors.append('%s: keyword %r is not 1 to 24 characters without "' % (where, kw))
    if len(set(rec['keywords'])) != len(rec['keywords']):
        errors.append('%s: a keyword is named twice' % where)
    return rec


def name_key(name):
    """The name-prefix key a name files under: its first two characters, a trailing blank
    dropped."""
    return name[:2].rstrip(' ') if len(name) >= 2 else name


def item_source_lines(rec):
    """One record as the source writes it, from "item" to "end"."""
    out = ['item', 'name: ' + rec['name']]
    out += ['line: ' + line for line in rec['lines']]
    if 'state' in rec:
        out += ['city: ' + rec['city'], 'state: ' + rec['state'], 'zip: ' + rec['zip']]
    elif 'country' in rec:
        out.append('country: ' + rec['country'])
    out += ['phone: ' + p for p in rec['phones']]
    out.append('keywords: ' + ' '.join(rec['keywords']))
    out.append('end')
    return out


# ---------------------------------------------------------------------------------------
# The item text, and what the browser shows of it.

def wrap_keywords(words, width=KEYWORD_LINE_WIDTH):
    """Keywords joined by blanks, broken before a keyword that would pass the width; no
    keywords make no line."""
    lines, line = [], None
    for w in words:
        if line is None:
            line = w
        elif len(line) + 1 + len(w) <= width:
            line += ' ' + w
        else:
            lines.append(line)
            line = w
    return lines + ([line] if line is not None else [])


def location_line(rec):
    if 'state' in rec:
        return '%s, %s %s' % (rec['city'], rec['state'], rec['zip'])
    return rec.get('country')


def item_text(rec):
    """The text the tool stores for a record: name, lines and location, then the phones,
    then the keyword lines, the three blocks ended by ':' (an empty block is left out)."""
    head = [rec['name']] + rec['lines']
    if location_line(rec):
        head.append(location_line(rec))
    blocks = ['*'.join(head)]
    if rec['phones']:
        blocks.append('*'.join(rec['phones']))
    keywords = wrap_keywords(rec['keywords'])
    if keywords:
        blocks.append('*'.join(keywords))
    return ':'.join(blocks)


def extract_name(text):
    """The NAME: the text up to its first line or block end."""
    return re.split('[:*]', text, maxsplit=1)[0]


def display_lines(text):
    """The lines the ITEM box splits a text into, before it keeps the first 11 and cuts each
    to 44: '*' ends a line, ':' ends a block and leaves an empty line."""
    text = text.replace(':', '**')
    return text.split('*') if text else []


def box_lines(text):
    """The 11 text rows of the ITEM box, each 44 characters wide."""
    lines = display_lines(text)
    return [line[:BOX_WIDTH].ljust(BOX_WIDTH) for line in (lines + [''] * BOX_LINES)[:BOX_LINES]]


# ---------------------------------------------------------------------------------------
# The database files.

def le16(*values):
    """16-bit records; values from 32768 to 65535 are written as the unsigned bytes."""
    return b''.join(struct.pack('<h', v) if v < 0x8000 else struct.pack('<H', v) for v in values)


def le32(*values):
    return b''.join(struct.pack('<i', v) for v in values)


def record_form(name):
    """The width and struct form of one record of a database file."""
    return (4, '<i') if name.endswith('.RP') else (2, '<h')


def pack_records(name, values):
    """Records of database file `name` (.RP: 32-bit, .KP and .NP: 16-bit) as its bytes."""
    return (le32 if name.endswith('.RP') else le16)(*values)


def unpack_records(data, name):
    """Every whole record of the file's bytes."""
    width, form = record_form(name)
    count = len(data) // width
    return list(struct.unpack('<%d%s' % (count, form[1]), data[:count * width]))


def read_record(data, name, n):
    """Record n (from 1) of the file's bytes; past the end a record reads as 0."""
    width, form = record_form(name)
    raw = data[width * (n - 1):width * n]
    return struct.unpack(form, raw.ljust(width, b'\0'))[0]


def stored_files(*texts):
    """The record pointer file and the data file of stored texts kept one after the other."""
    pointers, data = [], b''
    for t in texts:
        pointers.append(len(data) + 1)
        data += t
    return le32(*pointers), data


def pair_table(triples):
    """The pair table from pairs.bin: code byte, then its two characters, for each code."""
    return {triples[i]: triples[i + 1:i + 3] for i in range(0, len(triples), 3)}


def expand(stored, pairs):
    """The stored bytes with each pair code as its two characters; 255 (and a code the
    table lacks) stands for nothing."""
    out = bytearray()
    for b in stored:
        if b < FIRST_PAIR_CODE:
            out.append(b)
        elif b < 255:
            out += pairs.get(b, b'')
    return bytes(out)
