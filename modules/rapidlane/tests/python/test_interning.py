"""Interning: one object per path, shared ancestors, hash and length, and
the intern table that never keeps a path alive."""

import gc
import weakref

import pytest
import rapidlane
from rapidlane import PosixPath, ServerPath, WinPath


def test_equal_paths_are_one_object():
    assert PosixPath("/a/b") is PosixPath("/a/b/")
    assert PosixPath("/a/b") is PosixPath("/a", "b")
    assert PosixPath("/a/b") is PosixPath("/a").join("b")
    assert WinPath("C:\\a") is WinPath("C:\\\\a")
    assert WinPath("C:\\") is WinPath("C:\\\\")
    assert ServerPath("007:/a") is ServerPath("7:/a")
    assert ServerPath.from_ns_rel(7, "/a/b") is ServerPath((7, "/a/b"))


def test_paths_share_their_ancestors():
    leaf = PosixPath("/a/b/c")
    assert leaf.dirname is PosixPath("/a/b")
    assert leaf.dirname.dirname is PosixPath("/a")
    assert leaf._internal_dirname is leaf.dirname
    assert PosixPath("/a/b/d").dirname is leaf.dirname


@pytest.mark.parametrize("a, b", [
    (PosixPath, WinPath),
    (ServerPath, PosixPath),
])
def test_types_intern_apart(a, b):
    pa = a("7:/a" if a is ServerPath else "/a")
    pb = b("C:\\a" if b is WinPath else "/a")
    assert pa is not pb
    assert pa != pb


def test_roots_differ_by_their_text():
    assert WinPath("c:\\") is not WinPath("C:\\")
    assert WinPath("\\\\?\\C:\\x") is not WinPath("C:\\x")
    assert WinPath("\\\\?\\C:\\x")._internal_flags == 23
    assert str(WinPath("\\\\?\\C:\\x")) == "\\\\?\\C:\\x"
    assert ServerPath("7:/a") is not ServerPath("8:/a")


def low32_hash(text):
    return hash(text) & 0xFFFFFFFF


def chain_hash(root, components):
    h = low32_hash(root)
    for c in components:
        h = low32_hash(c) ^ ((h * 1000003) & 0xFFFFFFFF)
        if h == 0xFFFFFFFF:
            h = 0xFFFFFFFE
    return h


@pytest.mark.parametrize("cls, text, root, components", [
    (PosixPath, "/", "/", []),
    (PosixPath, "/a/b", "/", ["a", "b"]),
    (ServerPath, "7:/x/\u00e9", "7:/", ["x", "\u00e9"]),
    (WinPath, "\\\\srv\\sh\\a", "\\\\srv\\sh", ["a"]),
])
def test_hash_is_computed_from_the_components(cls, text, root, components):
    path = cls(text)
    assert hash(path) == chain_hash(root, components)
    assert 0 <= hash(path) < 2**32


@pytest.mark.parametrize("cls, text", [
    (PosixPath, "/"), (PosixPath, "/a/bc"), (ServerPath, "7:/"), (ServerPath, "12:/a/b"),
    (ServerPath, "7:/a//"), (WinPath, "C:\\"), (WinPath, "C:\\ab\\c"), (WinPath, "\\\\s\\h"),
    (WinPath, "\\\\s\\h\\x\\y"), (WinPath, "\\\\?\\C:\\x"),
])
def test_length_is_that_of_the_string_form(cls, text):
    path = cls(text)
    assert len(path) == len(str(path))
    assert bool(path) is True


def test_flags_of_each_root_form():
    assert ServerPath("7:/a")._internal_flags == 0
    assert PosixPath("/a")._internal_flags == 1
    assert WinPath("C:\\a")._internal_flags == 7
    assert WinPath("\\\\?\\C:\\a")._internal_flags == 23
    assert WinPath("\\\\s\\h\\a")._internal_flags == 10
    assert WinPath("\\\\?\\UNC\\s\\h\\a")._internal_flags == 26
    assert ServerPath("7:/a").ns == 7 and PosixPath("/a")._internal_ns == 0


def test_namespace_limits():
    top = ServerPath("18446744073709551615:/a")
    assert top.ns == 2**64 - 1
    assert str(top) == "18446744073709551615:/a"


def test_interned_objects_lists_exactly_the_live_paths():
    leaf = PosixPath("/a/b")
    server = ServerPath("7:/x")
    assert rapidlane._get_interned_objects() == {
        leaf, PosixPath("/a"), PosixPath("/"), server, ServerPath("7:/")}


def test_dropping_the_last_reference_empties_the_table_and_it_comes_back():
    paths = [PosixPath(f"/d{i % 10}/f{i}") for i in range(30000)]  # spans several pool blocks
    assert len(rapidlane._get_interned_objects()) == 30000 + 10 + 1
    del paths
    assert rapidlane._get_interned_objects() == set()
    again = PosixPath("/d1/f1")
    assert rapidlane._get_interned_objects() == {again, again.dirname, again.dirname.dirname}


def test_the_table_does_not_keep_a_path_alive():
    p = ServerPath("7:/only/here")
    identity = id(p)
    del p
    assert not any(id(x) == identity for x in rapidlane._get_interned_objects())
    assert rapidlane._get_interned_objects() == set()


def test_a_failed_build_leaves_nothing_behind():
    for args in [("/a/b/../c",), ("/a", "b", None), ("/a", "b", 5), ("/x/y//z",)]:
        with pytest.raises((ValueError, TypeError)):
            PosixPath(*args)
        assert rapidlane._get_interned_objects() == set()
    base = PosixPath("/keep")
    with pytest.raises(ValueError):
        base.join("new", "..")
    assert rapidlane._get_interned_objects() == {base, base.dirname}


def test_lowered_keyword_marks_new_nodes_only():
    mixed = PosixPath("/A/B")
    assert mixed.vn_lower() is PosixPath("/a/b")
    declared = PosixPath("/C/D", lowered=True)
    assert declared.vn_lower() is declared
    assert declared.dirname.vn_lower() is declared.dirname

    # a path that exists keeps the cache it had
    again = PosixPath("/A/B", lowered=True)
    assert again is mixed and again.vn_lower() is PosixPath("/a/b")


@pytest.mark.parametrize("value, marked", [(True, True), (1, True), (False, False), (0, False), (None, False)])
def test_lowered_keyword_value(value, marked):
    p = PosixPath("/X", lowered=value)
    assert (p.vn_lower() is p) == marked


def test_lowered_keyword_whose_truth_test_fails_counts_as_true():
    class Bad:
        def __bool__(self):
            raise RuntimeError("no truth")

    p = PosixPath("/Y", lowered=Bad())
    assert p.vn_lower() is p


def test_derived_classes_intern_apart_and_die_cleanly():
    class Mine(PosixPath):
        pass

    mine = Mine("/a/b")
    assert type(mine) is Mine and type(mine.dirname) is Mine
    assert Mine("/a/b") is mine
    assert mine is not PosixPath("/a/b")
    assert mine != PosixPath("/a/b")
    assert Mine(mine, "c").dirname is mine
    assert repr(mine) == "Mine('/a/b')"
    ref = weakref.ref(mine)
    mine.extra = 1  # derived classes get a __dict__
    del mine
    gc.collect()
    assert ref() is None


def test_derived_class_with_its_own_equality():
    class Loose(WinPath):
        def __eq__(self, other):
            return str(self).lower() == str(other).lower()

        __hash__ = WinPath.__hash__

    a = Loose("C:\\A")
    assert Loose("C:\\A") is a
    assert WinPath("C:\\A") is WinPath("C:\\A")  # lookups still work while such paths live
    del a
    assert WinPath("C:\\B") is WinPath("C:\\B")


def roots_with_colliding_hashes():
    """Two UNC roots of equal length whose hashes agree in their low 32 bits."""
    seen = {}
    for i in range(1_000_000):
        text = f"\\\\s\\h{i:07d}"
        low = hash(text) & 0xFFFFFFFF
        if low in seen:
            return seen[low], text
        seen[low] = text
    pytest.fail("no collision found")


def test_roots_whose_hashes_collide_stay_distinct():
    first_text, second_text = roots_with_colliding_hashes()
    first = WinPath(first_text)
    second = WinPath(second_text)
    assert hash(first) == hash(second) and len(first) == len(second)
    assert first is not second and first != second
    assert str(second) == second_text

    # the same components below either root are different paths too
    below_first = first.join("x", "y")
    below_second = second.join("x", "y")
    assert below_first is not below_second
    assert str(below_second) == second_text + "\\x\\y"
    assert WinPath(second_text + "\\x\\y") is below_second
    assert first.is_parent_of(below_first) and not first.is_parent_of(below_second)


def test_a_very_deep_path_is_lowered_and_freed():
    # deep enough that recursion along the parents would overflow the stack
    path = PosixPath("/R")
    for _ in range(300_000):
        path = path.join("X")
    lowered = path.vn_lower()
    assert len(lowered) == len(path) and lowered.basename == "x"
    del path, lowered
    assert rapidlane._get_interned_objects() == set()
