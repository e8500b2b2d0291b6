#!/usr/bin/python3
"""Writes the fixed case table of rapidlane as C++ source.

The table is the character-type table of Unicode 5.2.0, rebuilt from the
current Unicode data files: every code point assigned after 5.2.0 is left
out (DerivedAge.txt), and so is every case mapping that leads to such a code
point. Only `lower` and the absolute flag are read by the module; the other
fields are filled the same way so that the records keep their meaning.

The table is compressed in two stages: the block index maps each block of
128 code points to a block of record numbers, and identical blocks and
identical records are stored once.

Usage: make_case_table.py UNICODE_DATA_DIR OUTPUT.cpp
"""

import bz2
import os
import sys

LAST_VERSION = (5, 2)
CODE_POINTS = 0x110000
BLOCK_SHIFT = 7
BLOCK = 1 << BLOCK_SHIFT
EXPECTED_CHANGING = 1029  # code points whose lowercase differs in 5.2.0

ALPHA = 0x01
DECIMAL = 0x02
DIGIT = 0x04
LOWER = 0x08
LINEBREAK = 0x10
SPACE = 0x20
TITLE = 0x40
UPPER = 0x80
ABSOLUTE = 0x100
NUMERIC = 0x200

MANDATORY_BREAKS = {"BK", "CR", "LF", "NL"}


def data_lines(path):
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield line


def code_point_range(text):
    first, _, last = text.strip().partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def read_ages(directory):
    age = {}
    for line in data_lines(os.path.join(directory, "DerivedAge.txt")):
        points, version = line.split(";")
        major, minor = (int(x) for x in version.strip().split("."))
        for c in code_point_range(points):
            age[c] = (major, minor)
    return age


def read_characters(directory):
    """UnicodeData.txt with its First/Last ranges expanded."""
    chars = {}
    range_start = None
    for line in data_lines(os.path.join(directory, "UnicodeData.txt")):
        fields = line.split(";")
        c = int(fields[0], 16)
        if fields[1].endswith(", First>"):
            range_start = (c, fields)
            continue
        if fields[1].endswith(", Last>"):
            first, first_fields = range_start
            for x in range(first, c + 1):
                chars[x] = list(first_fields)
            range_start = None
            continue
        chars[c] = fields
    return chars


def read_mandatory_breaks(directory):
    breaks = set()
    for line in data_lines(os.path.join(directory, "LineBreak.txt")):
        points, kind = line.split(";")
        if kind.strip() in MANDATORY_BREAKS:
            breaks.update(code_point_range(points))
    return breaks


def read_unihan_numeric(directory):
    numeric = set()
    path = os.path.join(directory, "Unihan_NumericValues.txt.bz2")
    for line in data_lines(path):
        code, tag, _ = line.split(None, 2)
        if tag in ("kAccountingNumeric", "kPrimaryNumeric", "kOtherNumeric"):
            numeric.add(int(code[2:], 16))
    return numeric


def build_records(chars, assigned, breaks, unihan_numeric):
    """Returns (records, record number per code point, changing count)."""
    records = [(0, 0, 0, 0, 0, 0)]
    numbers = {records[0]: 0}
    per_code_point = [0] * CODE_POINTS
    changing = 0

    for c, fields in sorted(chars.items()):
        if not assigned(c):
            continue
        category, bidi = fields[2], fields[4]

        def mapping(index, default):
            if fields[index] and assigned(int(fields[index], 16)):
                return int(fields[index], 16)
            return default

        upper = mapping(12, c)
        lower = mapping(13, c)
        title = mapping(14, upper)
        changing += lower != c

        flags = 0
        if category in ("Lm", "Lt", "Lu", "Ll", "Lo"):
            flags |= ALPHA
        if category == "Ll":
            flags |= LOWER
        if c in breaks or bidi == "B":
            flags |= LINEBREAK
        if category == "Zs" or bidi in ("WS", "B", "S"):
            flags |= SPACE
        if category == "Lt":
            flags |= TITLE
        if category == "Lu":
            flags |= UPPER
        deltas = (upper - c, lower - c, title - c)
        if all(-0x8000 <= d <= 0x7FFF for d in deltas):
            upper, lower, title = (d & 0xFFFF for d in deltas)
        else:
            flags |= ABSOLUTE
        decimal = digit = 0
        if fields[6]:
            flags |= DECIMAL
            decimal = int(fields[6])
        if fields[7]:
            flags |= DIGIT
            digit = int(fields[7])
        if fields[8] or c in unihan_numeric:
            flags |= NUMERIC

        record = (upper, lower, title, decimal, digit, flags)
        number = numbers.get(record)
        if number is None:
            number = numbers[record] = len(records)
            records.append(record)
        per_code_point[c] = number
    return records, per_code_point, changing


def compress(per_code_point):
    blocks = []
    numbers = {}
    index = []
    for start in range(0, CODE_POINTS, BLOCK):
        block = tuple(per_code_point[start:start + BLOCK])
        number = numbers.get(block)
        if number is None:
            number = numbers[block] = len(blocks)
            blocks.append(block)
        index.append(number)
    return index, blocks


def byte_rows(values, per_row=32):
    for start in range(0, len(values), per_row):
        yield "    " + ", ".join(str(v) for v in values[start:start + per_row]) + ","


def signed32(value):
    return value - (1 << 32) if value >= 1 << 31 else value


def write_source(out, records, index, blocks):
    out.write("// Generated by tools/make_case_table.py from the Unicode data files. Do not edit.\n\n")
    out.write('#include "case_table.h"\n\nnamespace rapidlane::case_table {\n\n')
    out.write(f"const std::uint8_t kBlockIndex[{len(index)}] = {{\n")
    out.write("\n".join(byte_rows(index)) + "\n};\n\n")
    out.write(f"const std::uint8_t kRecordNumbers[{len(blocks)}][{BLOCK}] = {{\n")
    for block in blocks:
        out.write("  {\n" + "\n".join(byte_rows(block)) + "\n  },\n")
    out.write("};\n\n")
    out.write(f"const CaseRecord kRecords[{len(records)}] = {{\n")
    for upper, lower, title, decimal, digit, flags in records:
        out.write(f"    {{{signed32(upper)}, {signed32(lower)}, {signed32(title)}, "
                  f"{decimal}, {digit}, 0x{flags:03x}}},\n")
    out.write("};\n\n")
    out.write(f"const std::size_t kRecordBlockCount = {len(blocks)};\n")
    out.write(f"const std::size_t kRecordCount = {len(records)};\n\n")
    out.write("}  // namespace rapidlane::case_table\n")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    directory, output = argv[1], argv[2]
    age = read_ages(directory)

    def assigned(c):
        return age.get(c, (99, 0)) <= LAST_VERSION

    records, per_code_point, changing = build_records(
        read_characters(directory), assigned, read_mandatory_breaks(directory),
        read_unihan_numeric(directory))
    if changing != EXPECTED_CHANGING:
        sys.exit(f"{changing} code points change when lowered, expected {EXPECTED_CHANGING}: "
                 "the Unicode data files are not what this table was made from")
    index, blocks = compress(per_code_point)
    if len(blocks) > 256 or len(records) > 256:
        sys.exit(f"{len(blocks)} blocks and {len(records)} records do not fit in a byte each")
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        write_source(out, records, index, blocks)
    os.replace(temporary, output)


if __name__ == "__main__":
    main(sys.argv)
