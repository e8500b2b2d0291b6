"""Archives for the program's tests: written with zipfile, then patched where
zipfile will not write what a test needs (encrypted flags, wrong sizes and
checksums, NUL in names, ZIP64 records for small files)."""

import io
import struct
import zipfile
import zlib

LOCAL = b"PK\x03\x04"
CENTRAL = b"PK\x01\x02"
END = b"PK\x05\x06"


def make_zip(entries, compression=zipfile.ZIP_DEFLATED) -> bytes:
    """entries: (name, data) pairs, or (name, data, compression) triples.
    A name ending with "/" is a directory entry."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for entry in entries:
            name, data = entry[0], entry[1]
            method = entry[2] if len(entry) > 2 else compression
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else method
            archive.writestr(info, data)
    return buffer.getvalue()


class _Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def make_streamed_zip(entries) -> bytes:
    """As zipfile writes to a stream it cannot seek: sizes and checksums in
    data descriptors after each entry's data, zeros in the local headers."""
    out = _Unseekable()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            with archive.open(name, "w") as entry:
                entry.write(data)
    return bytes(out.data)


def central_records(data: bytes):
    """(offset of the central record, its name, offset of its local header)
    for every entry, in directory order."""
    end = data.rindex(END)
    count, _size, offset = struct.unpack_from("<HII", data, end + 10)
    records = []
    for _ in range(count):
        assert data[offset:offset + 4] == CENTRAL
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, offset + 28)
        local = struct.unpack_from("<I", data, offset + 42)[0]
        records.append((offset, data[offset + 46:offset + 46 + name_length], local))
        offset += 46 + name_length + extra_length + comment_length
    return records


def _record(data, name: bytes):
    for record in central_records(data):
        if record[1] == name:
            return record
    raise KeyError(name)


def patch_central(data: bytes, name: bytes, field_offset: int, fmt: str, value) -> bytes:
    """Overwrites one field of the named entry's central record."""
    out = bytearray(data)
    struct.pack_into(fmt, out, _record(data, name)[0] + field_offset, value)
    return bytes(out)


def set_flags(data: bytes, name: bytes, bits: int) -> bytes:
    """Sets general-purpose flag bits in both headers of the named entry."""
    central, _, local = _record(data, name)
    out = bytearray(data)
    for flags_at in (central + 8, local + 6):
        struct.pack_into("<H", out, flags_at, struct.unpack_from("<H", out, flags_at)[0] | bits)
    return bytes(out)


def entry_data_offset(data: bytes, name: bytes) -> int:
    local = _record(data, name)[2]
    name_length, extra_length = struct.unpack_from("<HH", data, local + 26)
    return local + 30 + name_length + extra_length


def rename(data: bytes, old: bytes, new: bytes) -> bytes:
    """Replaces a name of the same length in both headers."""
    assert len(old) == len(new)
    central, _, local = _record(data, old)
    out = bytearray(data)
    out[central + 46:central + 46 + len(old)] = new
    out[local + 30:local + 30 + len(old)] = new
    return bytes(out)


def overlapping_archive(names, data: bytes) -> bytes:
    """One local header and one Deflate stream of data, which the central
    records of all the names point at: an overlap bomb when there are many."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = compressor.compress(data) + compressor.flush()
    crc = zlib.crc32(data)
    first = names[0].encode()
    body = struct.pack("<4sHHHHHIIIHH", LOCAL, 20, 0, 8, 0, 0x21, crc, len(packed), len(data), len(first), 0)
    body += first + packed
    directory = b""
    for name in names:
        name = name.encode()
        directory += struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 20, 20, 0, 8, 0, 0x21, crc, len(packed), len(data),
                                 len(name), 0, 0, 0, 0, 0, 0) + name
    end = struct.pack("<4sHHHHIIH", END, 0, 0, len(names), len(names), len(directory), len(body), 0)
    return body + directory + end


def with_stub(stub: bytes, entries) -> bytes:
    """A self-extractor's layout: stub bytes, then an archive whose offsets
    count from the start of the file (zipfile appending to a file that is
    not an archive writes it so)."""
    buffer = io.BytesIO(stub)
    buffer.seek(0, io.SEEK_END)
    with zipfile.ZipFile(buffer, "a", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 2, 3, 4, 6)), data, zipfile.ZIP_DEFLATED)
    return buffer.getvalue()


def zip64_archive(entries) -> bytes:
    """A ZIP64 archive of small (name, data) entries: sizes and offsets in
    ZIP64 extra fields, all-ones placeholders in the classic fields, and a
    ZIP64 end record with its locator."""
    body = bytearray()
    directory = bytearray()
    for name, data in entries:
        name = name.encode()
        compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = compressor.compress(data) + compressor.flush()
        crc = zlib.crc32(data)
        offset = len(body)
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(packed), offset)
        body += struct.pack("<4sHHHHHIIIHH", LOCAL, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF,
                            len(name), 20) + name + struct.pack("<HHQQ", 1, 16, len(data), len(packed)) + packed
        directory += struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 45, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF,
                                 0xFFFFFFFF, len(name), len(extra), 0, 0, 0, 0, 0xFFFFFFFF) + name + extra
    directory_offset = len(body)
    end64_offset = directory_offset + len(directory)
    count = len(entries)
    end64 = struct.pack("<4sQHHIIQQQQ", b"PK\x06\x06", 44, 45, 45, 0, 0, count, count, len(directory),
                        directory_offset)
    locator = struct.pack("<4sIQI", b"PK\x06\x07", 0, end64_offset, 1)
    end = struct.pack("<4sHHHHIIH", END, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return bytes(body + directory + end64 + locator + end)
