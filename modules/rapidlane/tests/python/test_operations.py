"""join, is_parent_of, comparisons and pickling."""

import pickle
import unicodedata

import pytest
from rapidlane import PosixPath, ServerPath, WinPath

from checks import raises_exactly

# Tables hold (type, text) pairs rather than paths, so that no path outlives
# the test that uses it.
S, P, W = ServerPath, PosixPath, WinPath


def build(type_and_text):
    cls, text = type_and_text
    return cls(text)


# ---- join --------------------------------------------------------------------

@pytest.mark.parametrize("start, parts, expected", [
    ((P, "/a"), ("b", "c"), (P, "/a/b/c")),
    ((P, "/"), ("b",), (P, "/b")),
    ((W, "C:\\"), ("x", "y"), (W, "C:\\x\\y")),
    ((W, "\\\\s\\h"), ("x",), (W, "\\\\s\\h\\x")),
    ((S, "7:/a"), ("", "b"), (S, "7:/a//b")),
    ((S, "7:/a"), ("",), (S, "7:/a/")),
    ((P, "/a"), (), (P, "/a")),
])
def test_join(start, parts, expected):
    joined = build(start).join(*parts)
    assert joined is build(expected)
    assert type(joined) is start[0]


def test_join_of_a_server_path_with_an_empty_part_ends_in_a_slash():
    assert str(ServerPath("7:/a").join("")) == "7:/a/"


@pytest.mark.parametrize("start, parts, error, message", [
    ((P, "/a"), ("",), ValueError, "cannot have an empty child! ('',)"),
    ((W, "C:\\a"), ("b", ""), ValueError, "cannot have an empty child! ('b', '')"),
    ((P, "/a"), ("b/c",), ValueError, "invalid path, path component contains '/'"),
    ((W, "C:\\a"), ("b\\c",), ValueError, "invalid path, path component contains '\\'"),
    ((W, "C:\\a"), ("b/c",), ValueError, "invalid path, path component contains '/'"),
    ((P, "/a"), ("..",), ValueError, "invalid path, includes '.' or '..'"),
    ((P, "/a"), (3,), TypeError, "non-string passed to join()"),
    ((S, "7:/a"), (None,), TypeError, "non-string passed to join()"),
    # the first failure in order wins
    ((P, "/a"), ("..", 3), ValueError, "invalid path, includes '.' or '..'"),
    ((P, "/a"), (3, ".."), TypeError, "non-string passed to join()"),
    ((P, "/a"), ("b", "", "c/d"), ValueError, "cannot have an empty child! ('b', '', 'c/d')"),
])
def test_join_errors(start, parts, error, message):
    with raises_exactly(error, message):
        build(start).join(*parts)


def test_join_accepts_a_backslash_on_posix_paths():
    assert PosixPath("/a").join("b\\c").basename == "b\\c"


def test_join_with_lowered_keyword():
    joined = PosixPath("/a").join("X", lowered=True)
    assert joined.vn_lower() is joined
    plain = PosixPath("/a").join("Y")
    assert plain.vn_lower() is PosixPath("/a/y")


def test_join_nfc_components_uses_canonical_decomposition():
    joined = PosixPath("/a")._join_nfc_components_mac("caf\u00e9", "x")
    assert joined.split() == ["", "a", "cafe\u0301", "x"]
    assert joined is PosixPath("/a").join(unicodedata.normalize("NFD", "caf\u00e9"), "x")
    marked = WinPath("C:\\")._join_nfc_components_mac("\u00c9", lowered=True)
    assert marked.vn_lower() is marked
    assert marked.basename == "E\u0301"


def test_join_nfc_components_reports_normalize_errors():
    with pytest.raises(TypeError):
        PosixPath("/a")._join_nfc_components_mac(5)


# ---- is_parent_of ------------------------------------------------------------

@pytest.mark.parametrize("parent, other, expected", [
    ((S, "7:/a"), (S, "7:/a/b/c"), True),
    ((S, "7:/a"), (S, "7:/a/b"), True),
    ((S, "7:/a"), (S, "7:/a"), False),     # not its own parent
    ((S, "7:/a"), (S, "8:/a/b"), False),
    ((S, "7:/a"), (S, "7:/ab/c"), False),
    ((S, "7:/a/b"), (S, "7:/a"), False),
    ((S, "7:/"), (S, "7:/x"), True),
    ((P, "/"), (P, "/a/b"), True),
    ((W, "C:\\a"), (W, "C:\\a\\b"), True),
    ((W, "C:\\a"), (W, "c:\\a\\b"), False),
])
def test_is_parent_of(parent, other, expected):
    assert build(parent).is_parent_of(build(other)) is expected


def test_is_parent_of_refuses_other_types():
    with raises_exactly(TypeError, "must be <class 'rapidlane.PosixPath'>, not <class 'rapidlane.WinPath'>"):
        PosixPath("/a").is_parent_of(WinPath("C:\\a"))
    with pytest.raises(TypeError):
        PosixPath("/a").is_parent_of("/a/b")


# ---- comparisons ----------------------------------------------------------------

@pytest.mark.parametrize("smaller, larger", [
    ((S, "7:/b"), (S, "8:/a")),              # namespace first
    ((S, "7:/z"), (S, "18446744073709551615:/a")),
    ((S, "7:/a"), (S, "7:/a/b")),            # a prefix orders first
    ((S, "7:/B"), (S, "7:/a")),              # code point order
    ((S, "7:/a/z"), (S, "7:/b")),            # compared component by component
    ((S, "7:/a"), (S, "7:/a/")),
    ((P, "/a/b"), (P, "/a/c")),
    ((P, "/a\u00e9"), (P, "/a\U0001f600")),
    ((W, "C:\\x"), (W, "D:\\a")),            # roots first
    ((W, "\\\\a\\b\\z"), (W, "\\\\a\\c")),
])
def test_ordering(smaller, larger):
    smaller, larger = build(smaller), build(larger)
    assert smaller < larger and smaller <= larger and larger > smaller and larger >= smaller
    assert not (larger < smaller) and not (smaller >= larger)
    assert smaller != larger and not smaller == larger


def test_a_path_compares_equal_to_itself_only():
    p = PosixPath("/a")
    assert p == p and p <= p and p >= p and not p < p
    assert sorted([PosixPath("/b"), PosixPath("/a/c"), PosixPath("/a")]) == [
        PosixPath("/a"), PosixPath("/a/c"), PosixPath("/b")]


class NsRel:
    def __init__(self, ns, rel):
        self.ns, self.rel = ns, rel


def test_server_path_against_objects_with_ns_and_rel():
    p = ServerPath("7:/a/b")
    assert p == NsRel(7, "/a/b")
    assert p == NsRel("7", "/a/b")
    assert p != NsRel(8, "/a/b")
    assert p != NsRel(7, "/a")
    assert p < NsRel(8, "/")
    assert p > NsRel(7, "/a")
    assert NsRel(7, "/a/b") == p                             # reflected
    with pytest.raises(TypeError):
        p < NsRel(7, 5)                                      # a rel that is no str


def test_server_path_against_unrelated_objects():
    p = ServerPath("7:/a")
    assert p != "7:/a" and not p == "7:/a"
    assert p != PosixPath("/a") and not p == PosixPath("/a")
    with pytest.raises(TypeError):
        p < "7:/b"
    with pytest.raises(OverflowError):
        p == NsRel(-1, "/a")                                  # a namespace beyond 0 to 2**64 - 1


def test_local_paths_of_other_types_are_never_equal():
    assert PosixPath("/a") != WinPath("C:\\a")
    assert not PosixPath("/a") == ServerPath("0:/a")
    with pytest.raises(TypeError):
        PosixPath("/a") < WinPath("C:\\a")


def test_local_path_ordered_against_an_ns_rel_object():
    p = PosixPath("/a")
    with raises_exactly(NotImplementedError, "local path .rel method not implemented"):
        p < NsRel(0, "/a")
    assert p < NsRel(1, "/a")                                 # the namespaces already differ


def test_equal_paths_find_each_other_in_dicts():
    d = {ServerPath("7:/a"): 1, PosixPath("/a"): 2, WinPath("C:\\a"): 3}
    assert d[ServerPath("7:/a")] == 1 and d[PosixPath("/a")] == 2 and d[WinPath("C:\\a")] == 3


# ---- pickling ---------------------------------------------------------------------

@pytest.mark.parametrize("type_and_text", [
    (S, "7:/a/b"), (S, "7:/"), (P, "/a/\u00e9"), (W, "\\\\?\\UNC\\s\\h\\x"),
])
def test_pickling_round_trip_gives_the_same_object(type_and_text):
    path = build(type_and_text)
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(path, protocol)) is path
    assert path.__reduce__() == (type(path), (str(path),))


class PicklablePosix(PosixPath):
    pass


def test_pickling_a_derived_path():
    path = PicklablePosix("/a")
    assert pickle.loads(pickle.dumps(path)) is path
