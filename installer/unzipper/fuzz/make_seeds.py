"""Writes a small seed corpus into the directory given: archives of each
shape the reader knows (zip), or raw Deflate streams (deflate)."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "program"))

import zipfile  # noqa: E402

import zip_fixtures as zf  # noqa: E402

TEXT = b"".join(b"line %d of the log\n" % i for i in range(40))


def deflate_seeds():
    """Raw Deflate streams, each behind the byte that sets the input piece size."""
    import zlib
    seeds = {}
    data = TEXT * 20 + bytes(range(256)) * 4 + b"\0" * 3000
    for level, strategy, name in [(0, zlib.Z_DEFAULT_STRATEGY, "stored"), (6, zlib.Z_DEFAULT_STRATEGY, "dynamic"),
                                  (6, zlib.Z_FIXED, "fixed"), (6, zlib.Z_RLE, "rle"),
                                  (9, zlib.Z_HUFFMAN_ONLY, "huffman")]:
        compressor = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
        seeds[name + ".deflate"] = bytes([7]) + compressor.compress(data) + compressor.flush()
    return seeds


def main(directory: str, kind: str) -> None:
    out = pathlib.Path(directory)
    out.mkdir(parents=True, exist_ok=True)
    if kind == "deflate":
        for name, data in deflate_seeds().items():
            (out / name).write_bytes(data)
        return
    seeds = {
        "empty.zip": zf.make_zip([]),
        "deflated.zip": zf.make_zip([("d/", b""), ("d/a.txt", TEXT), ("b.txt", b"bee")]),
        "stored.zip": zf.make_zip([("s.bin", bytes(range(64)))], zipfile.ZIP_STORED),
        "names.zip": zf.make_zip([("a/../x.txt", b"x"), ("../up", b"u"), ("C:\\abs", b"c"), ("\u00fc.txt", b"u")]),
        "encrypted.zip": zf.set_flags(zf.make_zip([("e", b"secret")]), b"e", 1),
        "zip64.zip": zf.zip64_archive([("a.txt", TEXT), ("b", b"b")]),
        "commented.zip": zf.make_zip([("c", TEXT)])[:-2] + b"\x05\x00PK\x05\x06!",
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "zip")
