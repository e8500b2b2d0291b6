"""String forms, repr, split and the getters."""

import pytest
from rapidlane import PosixPath, ServerPath, WinPath


@pytest.mark.parametrize("cls, text, string, label", [
    (ServerPath, "7:/a/b", "7:/a/b", "ServerPath"),
    (ServerPath, "7:/", "7:/", "ServerPath"),
    (ServerPath, "7:/a//b/", "7:/a//b/", "ServerPath"),
    (PosixPath, "/a", "/a", "rapidlane.PosixPath"),
    (PosixPath, "/", "/", "rapidlane.PosixPath"),
    (PosixPath, "/\u00e9/\u4e2d\U0001f600/x", "/\u00e9/\u4e2d\U0001f600/x", "rapidlane.PosixPath"),
    (WinPath, "C:\\a\\b", "C:\\a\\b", "rapidlane.WinPath"),
    (WinPath, "C:\\\\a\\", "C:\\a", "rapidlane.WinPath"),
    (WinPath, "\\\\srv\\sh\\x", "\\\\srv\\sh\\x", "rapidlane.WinPath"),
    (WinPath, "\\\\srv\\sh", "\\\\srv\\sh", "rapidlane.WinPath"),
    (WinPath, "\\\\?\\UNC\\s\\h\\x\\y", "\\\\?\\UNC\\s\\h\\x\\y", "rapidlane.WinPath"),
])
def test_string_forms(cls, text, string, label):
    path = cls(text)
    assert str(path) == string
    assert type(str(path)) is str
    assert path.to_unicode() == string and path.__unicode__() == string
    assert repr(path) == f"{label}({string!r})"
    assert len(path) == len(string)


def test_conform_ignores_its_arguments():
    assert PosixPath("/a/b").__conform__(object(), 1) == "/a/b"
    assert WinPath("C:\\a").__conform__() == "C:\\a"


def test_string_form_keeps_the_narrowest_representation():
    # a wide component below ASCII ones and the reverse come out equal to
    # the text they were made from
    for text in ["/ascii/\U0001f600", "/\U0001f600/ascii", "/\u00e9/\u4e2d/a"]:
        assert str(PosixPath(text)) == text


def test_server_path_getters():
    p = ServerPath("7:/a/b")
    assert p.rel == "/a/b"
    assert p.ns_rel() == (7, "/a/b")
    assert p.basename == "b"
    assert p.dirname is ServerPath("7:/a")
    assert p.is_root is False
    assert p._internal_basename == "b"
    assert p._internal_flags == 0


def test_namespace_root_getters():
    root = ServerPath("7:/")
    assert root.rel == "/"
    assert root.ns_rel() == (7, "/")
    assert root.basename == ""
    assert root.dirname is root
    assert root.is_root is True
    assert root._internal_basename == "7:/"
    assert root._internal_dirname is None


@pytest.mark.parametrize("text, rel", [
    ("7:/a//b/", "/a//b/"),
    ("7:/", "/"),
    ("7://", "//"),
    ("18446744073709551615:/x", "/x"),
])
def test_relative_form(text, rel):
    assert ServerPath(text).rel == rel


def test_local_path_getters():
    p = WinPath("C:\\a\\b")
    assert p.basename == "b" and p.dirname is WinPath("C:\\a")
    root = WinPath("C:\\")
    assert root.is_root and root.dirname is root and root.basename == ""
    assert root._internal_basename == "C:\\" and root._internal_dirname is None
    assert not hasattr(p, "rel")


@pytest.mark.parametrize("cls, text, pieces", [
    (PosixPath, "/", ["", ""]),
    (PosixPath, "/a", ["", "a"]),
    (PosixPath, "/a/b/c", ["", "a", "b", "c"]),
    (WinPath, "C:\\", ["C:", ""]),
    (WinPath, "C:\\x", ["C:", "x"]),
    (WinPath, "C:\\x\\y", ["C:", "x", "y"]),
    (WinPath, "\\\\srv\\sh", ["", "", "srv", "sh"]),
    (WinPath, "\\\\srv\\sh\\x", ["", "", "srv", "sh", "x"]),
    (WinPath, "\\\\?\\C:\\x", ["", "", "?", "C:", "x"]),
])
def test_split(cls, text, pieces):
    path = cls(text)
    assert path.split() == pieces
    separator = "\\" if cls is WinPath else "/"
    assert pieces == str(path).split(separator)
