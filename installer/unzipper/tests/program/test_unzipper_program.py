"""VantileUnzipper.exe under Wine on archives made here: exit codes, the
"Error: " line, the records on standard output and the files on disk."""

import os
import pathlib
import random
import re
import struct
import subprocess
import uuid
import zipfile

import pytest

import zip_fixtures as zf
from vantile_testing import WINE_PREFIX, run_windows, to_windows_path, windows_bin

EXE = windows_bin("VantileUnzipper.exe")
TEXT = b"".join(b"%05d INFO worker-%d request handled in %d ms\n" % (i, i % 7, i * 37 % 1000) for i in range(3000))
RANDOM = random.Random(7).randbytes(100_000)
LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d{3} INFO main {10}\[installer/unzipper/extract_archive\.cpp:\d+\] (.*)$")


def debug_text(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Work:
    """A working directory holding the archive and the target "t"."""

    def __init__(self, root: pathlib.Path):
        self.root = root
        self.target = root / "t"
        self.target.mkdir(parents=True)
        self.archive = root / "a.zip"

    def write(self, data: bytes):
        self.archive.write_bytes(data)

    def run(self, *args, cwd=None):
        return run_windows(EXE, args, cwd=cwd or self.root)

    def extract(self, target=None, archive=None):
        return self.run("-a", archive or to_windows_path(self.archive),
                        "-t", target if target is not None else to_windows_path(self.target))

    def files(self):
        """Every file and directory below the working directory but the archive."""
        return sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*") if p != self.archive)


@pytest.fixture
def work(tmp_path):
    return Work(tmp_path / "work")


def records(stdout: str):
    lines = stdout.splitlines()
    matches = [LINE.match(line) for line in lines]
    assert all(matches), stdout
    return [m.group(1) for m in matches]


def extracted(work, name):
    return "Extracted: {:?}, outpath: " + debug_text(to_windows_path(work.target) + "\\" + name)


def finished(work):
    return ("Successfully extracted {:?} to {:?}, archive_path: " + debug_text(to_windows_path(work.archive))
            + ", target_dir: " + debug_text(to_windows_path(work.target)))


def test_extracts_every_entry_and_logs_it(work):
    (work.target / "old.txt").write_bytes(b"previous content, longer than the new one")
    (work.target / "existing").mkdir()
    work.write(zf.make_zip([
        ("d1/d2/log.txt", TEXT),
        ("random.bin", RANDOM, zipfile.ZIP_STORED),
        ("empty/", b""),
        ("existing/", b""),
        ("old.txt", b"new"),
        ("zero.txt", b""),
        ("donn\u00e9es/\u00fc\u6587.txt", b"utf-8 name"),
    ]))
    done = work.extract()
    assert (done.returncode, done.stderr) == (0, "")
    assert (work.target / "d1/d2/log.txt").read_bytes() == TEXT
    assert (work.target / "random.bin").read_bytes() == RANDOM
    assert (work.target / "empty").is_dir()
    assert (work.target / "old.txt").read_bytes() == b"new"
    assert (work.target / "zero.txt").read_bytes() == b""
    assert (work.target / "donn\u00e9es" / "\u00fc\u6587.txt").read_bytes() == b"utf-8 name"
    assert records(done.stdout) == [
        extracted(work, "d1/d2/log.txt"), extracted(work, "random.bin"), extracted(work, "empty/"),
        extracted(work, "existing/"), extracted(work, "old.txt"), extracted(work, "zero.txt"),
        extracted(work, "donn\u00e9es/\u00fc\u6587.txt"), finished(work)]


def test_archive_written_as_a_stream(work):
    data = zf.make_streamed_zip([("a.txt", TEXT), ("b/c.bin", RANDOM)])
    assert struct.unpack_from("<H", data, 6)[0] & 0x8  # the local header defers to a data descriptor
    work.write(data)
    done = work.extract()
    assert (done.returncode, done.stderr) == (0, "")
    assert (work.target / "a.txt").read_bytes() == TEXT
    assert (work.target / "b/c.bin").read_bytes() == RANDOM


def test_empty_archive_logs_only_the_final_record(work):
    work.write(zf.make_zip([]))
    done = work.extract()
    assert done.returncode == 0
    assert records(done.stdout) == [finished(work)]
    assert work.files() == ["t"]


STUB = b"MZ" + bytes(range(256)) * 40


@pytest.mark.parametrize("layout", ["ZIP64", "stub in front, offsets from the archive",
                                    "stub in front, offsets from the file"])
def test_other_archive_layouts(work, layout):
    entries = [("a.txt", TEXT), ("d/b.bin", RANDOM)]
    work.write({"ZIP64": lambda: zf.zip64_archive(entries),
                "stub in front, offsets from the archive": lambda: STUB + zf.make_zip(entries),
                "stub in front, offsets from the file": lambda: zf.with_stub(STUB, entries)}[layout]())
    done = work.extract()
    assert (done.returncode, done.stderr) == (0, "")
    assert (work.target / "a.txt").read_bytes() == TEXT
    assert (work.target / "d/b.bin").read_bytes() == RANDOM


def test_help_goes_to_standard_output(work):
    done = work.run("--help")
    assert done.returncode == 0
    assert "Extract ZIP archives to a target directory" in done.stdout
    assert "Usage: unzipper" in done.stdout
    assert "Path to the ZIP archive file" in done.stdout
    assert done.stderr == ""


@pytest.mark.parametrize("args, mentions", [
    ((), "--archive is required"),
    (("-a", "a.zip"), "--target is required"),
    (("--target", "t"), "--archive is required"),
    (("-a", "a.zip", "-t", "t", "extra"), "extra"),
])
def test_command_line_errors_exit_2(work, args, mentions):
    work.write(zf.make_zip([("x.txt", b"x")]))
    done = work.run(*args)
    assert done.returncode == 2
    assert mentions in done.stderr
    assert done.stdout == ""
    assert work.files() == ["t"]


def test_missing_archive_exits_1(work):
    missing = to_windows_path(work.root) + "\\missing.zip"
    done = work.extract(archive=missing)
    assert done.returncode == 1
    assert done.stderr == "Error: Archive file not found: " + debug_text(missing) + "\n"


def test_missing_target_exits_1_and_creates_nothing(work):
    work.write(zf.make_zip([("x.txt", b"x")]))
    missing = to_windows_path(work.target) + "\\new\\deeper"
    done = work.extract(target=missing)
    assert done.returncode == 1
    assert done.stderr == "Error: Target directory not found: " + debug_text(missing) + "\n"
    assert work.files() == ["t"]


@pytest.mark.parametrize("target", ["outside", "relative dot", "relative name"])
def test_target_outside_the_working_directory_exits_3(work, target):
    work.write(zf.make_zip([("x.txt", b"x")]))
    outside = work.root.parent / "outside"
    outside.mkdir()
    given = {"outside": to_windows_path(outside), "relative dot": ".", "relative name": "t"}[target]
    done = work.extract(target=given)
    assert done.returncode == 3
    assert done.stderr == ("Error: Target directory is not a child of the current directory: " + debug_text(given)
                           + " is not a child of " + debug_text(to_windows_path(work.root)) + "\n")
    assert work.files() == ["t"]
    assert not any(outside.iterdir())


def test_target_equal_to_the_working_directory_passes(work):
    work.write(zf.make_zip([("x.txt", b"x")]))
    done = work.extract(target=to_windows_path(work.root))
    assert done.returncode == 0
    assert (work.root / "x.txt").read_bytes() == b"x"


def test_not_an_archive_exits_2(work):
    work.write(TEXT)
    done = work.extract()
    assert done.returncode == 2
    assert done.stderr.startswith("Error: Failed to open ZIP archive: invalid Zip archive: ")
    assert done.stderr.endswith("\n") and done.stderr.count("\n") == 1
    assert work.files() == ["t"]


def test_truncated_central_directory_exits_2_before_any_entry(work):
    data = zf.make_zip([("a.txt", b"a"), ("b.txt", b"b"), ("c.txt", b"c")])
    end = data.rindex(zf.END)
    work.write(data[:end - 20] + data[end:])  # the last record loses its tail
    done = work.extract()
    assert done.returncode == 2
    assert done.stderr.startswith("Error: Failed to open ZIP archive: invalid Zip archive: ")
    assert work.files() == ["t"]


OVERLAP = "entries overlap: their data takes more room than lies before the central directory"


@pytest.mark.parametrize("layout, reason", [
    # 50 entries on one 2 MiB stream of zeros: 100 MiB from a 3 KB archive.
    ("overlap bomb", OVERLAP),
    ("two entries sharing data", OVERLAP),
    ("data running into the central directory", "entry data overlaps the central directory"),
])
def test_overlapping_entries_exit_2_before_any_entry(work, layout, reason):
    work.write({
        "overlap bomb": lambda: zf.overlapping_archive([f"part-{i:03d}.bin" for i in range(50)], bytes(2 << 20)),
        "two entries sharing data": lambda: zf.overlapping_archive(["a.txt", "b.txt"], TEXT),
        "data running into the central directory": lambda: zf.patch_central(
            zf.make_zip([("a.txt", TEXT), ("b.txt", b"beta", zipfile.ZIP_STORED)]), b"b.txt", 20, "<I", 1000),
    }[layout]())
    done = work.extract()
    assert done.returncode == 2
    assert done.stderr == f"Error: Failed to open ZIP archive: invalid Zip archive: {reason}\n"
    assert records(done.stdout) == []
    assert work.files() == ["t"]


def test_encrypted_entry_exits_2_after_the_entries_before_it(work):
    data = zf.make_zip([("one.txt", b"1"), ("two.txt", TEXT), ("secret.txt", b"s"), ("after.txt", b"a")])
    work.write(zf.set_flags(data, b"secret.txt", 0x1))
    done = work.extract()
    assert done.returncode == 2
    assert done.stderr == ("Error: Failed to read file from archive: unsupported Zip archive: "
                           "Password required to decrypt file\n")
    assert (work.target / "one.txt").read_bytes() == b"1"
    assert (work.target / "two.txt").read_bytes() == TEXT
    assert work.files() == ["t", "t/one.txt", "t/two.txt"]
    assert records(done.stdout) == [extracted(work, "one.txt"), extracted(work, "two.txt")]


@pytest.mark.parametrize("method", [zipfile.ZIP_BZIP2, zipfile.ZIP_LZMA])
def test_unsupported_compression_method_exits_2(work, method):
    work.write(zf.make_zip([("one.txt", b"1"), ("packed.txt", TEXT, method)]))
    done = work.extract()
    assert done.returncode == 2
    assert done.stderr == ("Error: Failed to read file from archive: unsupported Zip archive: "
                           "Compression method not supported\n")
    assert work.files() == ["t", "t/one.txt"]


def test_damaged_deflate_data_exits_3(work):
    data = bytearray(zf.make_zip([("one.txt", b"1"), ("log.txt", TEXT)]))
    data[zf.entry_data_offset(bytes(data), b"log.txt")] = 0xFF  # a block type that does not exist
    work.write(bytes(data))
    done = work.extract()
    assert done.returncode == 3
    assert done.stderr == "Error: corrupt deflate stream\n"
    assert (work.target / "one.txt").read_bytes() == b"1"


def test_crc_mismatch_exits_4_after_writing_the_file_in_full(work):
    data = zf.make_zip([("log.txt", TEXT), ("after.txt", b"a")])
    work.write(zf.patch_central(data, b"log.txt", 16, "<I", 0x12345678))
    done = work.extract()
    assert done.returncode == 4
    assert done.stderr == "Error: Invalid checksum\n"
    assert (work.target / "log.txt").read_bytes() == TEXT
    assert not (work.target / "after.txt").exists()


def test_entry_inflating_beyond_its_declared_size_writes_only_that_size(work):
    data = zf.make_zip([("bomb.txt", TEXT)])
    work.write(zf.patch_central(data, b"bomb.txt", 24, "<I", 100))  # declared uncompressed size
    done = work.extract()
    assert done.returncode == 4
    assert done.stderr == "Error: Invalid checksum\n"
    assert (work.target / "bomb.txt").read_bytes() == TEXT[:100]
    assert work.files() == ["t", "t/bomb.txt"]


@pytest.fixture
def immutable():
    """Makes a file read-only for Wine too: as root Wine writes to files
    without write permission, so the file is made immutable as well."""
    made = []

    def make(path: pathlib.Path):
        path.chmod(0o444)
        if os.geteuid() == 0:
            if subprocess.run(["chattr", "+i", str(path)], capture_output=True).returncode != 0:
                pytest.skip("this file system cannot make a file immutable")
            made.append(path)

    yield make
    for path in made:
        subprocess.run(["chattr", "-i", str(path)], check=True)


def test_read_only_output_file_exits_4_with_access_denied(work, immutable):
    keep = work.target / "keep.txt"
    keep.write_bytes(b"original")
    immutable(keep)
    work.write(zf.make_zip([("first.txt", b"1"), ("keep.txt", b"replacement")]))
    done = work.extract()
    assert done.returncode == 4
    assert re.fullmatch(r"Error: \S.* \(os error 5\)\n", done.stderr), done.stderr
    assert keep.read_bytes() == b"original"
    assert (work.target / "first.txt").read_bytes() == b"1"


# Names Windows would open as devices (the console, the bit bucket, a serial
# port that may block) or as hidden streams; each holds data that must not
# show up anywhere.
DEVICE_AND_STREAM_NAMES = ["CON", "con.txt", "Nul.log", "aux", "PRN.txt", "COM1", "com9.dat", "LPT1",
                           "lpt9.txt", "CON.", "nul. .", "d/con", "d/e/NUL.txt", "CoM1/x.txt", "AUX./y.txt",
                           "a.txt:hidden", "d/b.txt::$DATA", "d/C:c.txt", "ab:cd", "COM\u00b9.txt",
                           "d/lpt\u00b3"]
# Look-alikes that are ordinary files and directories.
ORDINARY_NAMES = ["CONSOLE.txt", "nul_file", "COM10", "a.con", "aux1/x.txt", "lpt.txt"]


def test_unsafe_names_are_skipped_silently(work):
    token = "escape-" + uuid.uuid4().hex
    prefix_drive_c = WINE_PREFIX / "drive_c"
    data = zf.make_zip([
        ("../" + token, b"1"),
        ("\\" + token, b"2"),
        ("C:\\" + token, b"3"),
        ("a/../../" + token, b"4"),
        ("nul_" + token, b"5"),
        ("a/../x.txt", b"inside"),
        *((name, b"device data " + token.encode()) for name in DEVICE_AND_STREAM_NAMES),
        *((name, name.encode()) for name in ORDINARY_NAMES),
    ])
    work.write(zf.rename(data, ("nul_" + token).encode(), ("nul\0" + token).encode()))
    done = work.extract()
    assert (done.returncode, done.stderr) == (0, "")
    assert work.files() == sorted(["t", "t/x.txt", "t/aux1"] + ["t/" + name for name in ORDINARY_NAMES])
    assert (work.target / "x.txt").read_bytes() == b"inside"
    for name in ORDINARY_NAMES:
        assert (work.target / name).read_bytes() == name.encode()
    for escaped in (work.root / token, pathlib.Path("/") / token, prefix_drive_c / token):
        assert not escaped.exists(), escaped
    # Nothing reached the console: standard output holds only the records.
    assert token not in done.stdout
    assert records(done.stdout) == ([extracted(work, "a/../x.txt")] +
                                    [extracted(work, name) for name in ORDINARY_NAMES] + [finished(work)])
