"""The fixed lower-casing table and the vn_lower cache."""

import sys

import pytest
import rapidlane
from rapidlane import PosixPath, ServerPath, WinPath

from checks import raises_exactly


def lower(c):
    return ord(rapidlane.vn_lower(chr(c)))


@pytest.mark.parametrize("first, last, expected_first", [
    (0x41, 0x5A, 0x61),          # A-Z: +32
    (0x00C0, 0x00C0, 0x00E0),
    (0x0178, 0x0178, 0x00FF),
    (0x0130, 0x0130, 0x0069),    # no combining dot: one code point stays one
    (0x01C4, 0x01C4, 0x01C6),
    (0x01C5, 0x01C5, 0x01C6),    # title case letter
    (0x03A3, 0x03A3, 0x03C3),    # no final-sigma rule
    (0x03F4, 0x03F4, 0x03B8),
    (0x1E9E, 0x1E9E, 0x00DF),
    (0x1F88, 0x1F88, 0x1F80),
    (0x2126, 0x2126, 0x03C9),    # Ohm sign
    (0x212A, 0x212A, 0x006B),    # Kelvin sign
    (0x24B6, 0x24B6, 0x24D0),
    (0x10A0, 0x10C5, 0x2D00),    # Georgian: +7264
    (0x2C7E, 0x2C7E, 0x023F),
    (0xA77D, 0xA77D, 0x1D79),    # the one that needs the absolute form
    (0x10400, 0x10427, 0x10428),  # beyond the Basic Multilingual Plane
])
def test_telling_rows(first, last, expected_first):
    for offset, c in enumerate(range(first, last + 1)):
        assert lower(c) == expected_first + offset, hex(c)


@pytest.mark.parametrize("c", [
    0xA7A0, 0x13A0, 0x1C90,      # lowercase mappings that came after Unicode 5.2.0
    0x10428, 0x61, 0xDF, 0x1D79,  # already lowercase
    0x30, 0x2F, 0x5C, 0x3A,      # no case
    0x10FFFF, 0xE000,
])
def test_unchanged_code_points(c):
    assert lower(c) == c


def test_exactly_the_unicode_5_2_mappings_change():
    every = "".join(chr(c) for c in range(sys.maxunicode + 1) if not 0xD800 <= c <= 0xDFFF)
    lowered = rapidlane.vn_lower(every)
    assert len(lowered) == len(every)
    changed = [(a, b) for a, b in zip(every, lowered) if a != b]
    assert len(changed) == 1029
    assert max(ord(a) for a, _ in changed) == 0x10427


@pytest.mark.parametrize("text, expected", [
    ("", ""),
    ("ABC", "abc"),
    ("\u00c0\u00c9", "\u00e0\u00e9"),
    ("\u0130", "i"),
    ("\u03a3\u03a3 \u03a3", "\u03c3\u03c3 \u03c3"),
    ("Mixed/Case\\Path", "mixed/case\\path"),
])
def test_texts(text, expected):
    assert rapidlane.vn_lower(text) == expected
    assert type(rapidlane.vn_lower(text)) is str


def test_str_subclass_is_lowered_to_a_str():
    class Text(str):
        pass

    assert type(rapidlane.vn_lower(Text("AB"))) is str


@pytest.mark.parametrize("argument, error, message", [
    (None, ValueError, "Cannot use `vn_lower` with a `None` argument"),
    (5, TypeError, "expected unicode or LocalPath/ServerPath, but got int"),
    (b"AB", TypeError, "expected unicode or LocalPath/ServerPath, but got bytes"),
])
def test_module_function_errors(argument, error, message):
    with raises_exactly(error, message):
        rapidlane.vn_lower(argument)


@pytest.mark.parametrize("cls, text, expected", [
    (ServerPath, "7:/A/b", "7:/a/b"),
    (PosixPath, "/\u00c9T\u00c9/X", "/\u00e9t\u00e9/x"),
    (WinPath, "C:\\Users\\BOB", "c:\\users\\bob"),
    (WinPath, "\\\\SRV\\Share\\A", "\\\\srv\\share\\a"),
])
def test_vn_lower_of_paths(cls, text, expected):
    path = cls(text)
    lowered = path.vn_lower()
    assert lowered is cls(expected)
    assert path.vn_lower() is lowered                          # cached
    assert rapidlane.vn_lower(path) is lowered
    assert lowered.vn_lower() is lowered                       # its own lowered form
    assert path.dirname.vn_lower() is lowered.dirname          # the ancestors' caches are filled too


def test_vn_lower_of_a_lower_case_path_is_the_path():
    path = ServerPath("7:/a/b")
    assert path.vn_lower() is path
    assert path.vn_lower() is path


def test_lowered_path_lives_as_long_as_the_path():
    path = PosixPath("/A/B")
    lowered_id = id(path.vn_lower())
    assert any(id(p) == lowered_id for p in rapidlane._get_interned_objects())
    del path
    assert rapidlane._get_interned_objects() == set()


def test_vn_lower_of_a_derived_path_uses_its_method():
    class Shouting(PosixPath):
        def vn_lower(self):
            return "override"

    assert rapidlane.vn_lower(Shouting("/A")) == "override"

    class Plain(WinPath):
        pass

    plain = Plain("C:\\A")
    assert type(rapidlane.vn_lower(plain)) is Plain
    assert rapidlane.vn_lower(plain) is Plain("c:\\a")


def test_the_sentinel_has_no_vn_lower():
    sentinel = rapidlane._get_leakcheck_objects()[4]
    with pytest.raises(AttributeError):
        rapidlane.vn_lower(sentinel)
