"""Argument forms of the constructors and the parsing class methods, each
with the texts of its errors."""

import pytest
import rapidlane
from rapidlane import PosixPath, ServerPath, WinPath

from checks import raises_exactly

U64_MAX = 2**64 - 1


# ---- server paths ---------------------------------------------------------

@pytest.mark.parametrize("text, ns, parts", [
    ("7:/a/b", 7, ["7:/", "a", "b"]),
    ("7:/", 7, ["7:/"]),                                  # a namespace root
    ("007:/a", 7, ["7:/", "a"]),                          # the root text is rebuilt from the number
    (" 7 :/a", 7, ["7:/", "a"]),                          # int() takes surrounding blanks
    ("1_0:/a", 10, ["10:/", "a"]),                        # ... and underscores
    ("\u0663:/a", 3, ["3:/", "a"]),                       # ... and other decimal digits
    (f"{U64_MAX}:/a", U64_MAX, [f"{U64_MAX}:/", "a"]),
    ("7:/a//b/", 7, ["7:/", "a", "", "b", ""]),           # empty components are kept
    ("7://", 7, ["7:/", "", ""]),
    ("7:/./..", 7, ["7:/", ".", ".."]),                   # validated only when building nodes
])
def test_server_string_form(text, ns, parts):
    assert ServerPath._parse_unicodeable(text) == (ns, 0, parts)


@pytest.mark.parametrize("text, error, message", [
    ("7:", ValueError, "invalid path - missing slash"),
    ("", ValueError, "invalid path - missing slash"),
    (":/a", ValueError, "invalid path - no namespace"),
    ("7/a", ValueError, "invalid path - no namespace"),
    ("/a", ValueError, "invalid path - no namespace"),
    ("77/a", ValueError, "invalid path - missing colon"),
    ("-1:/a", ValueError, "invalid path - namespace < 0"),
    (f"{U64_MAX + 1}:/a", ValueError, "invalid path - namespace too large"),
    ("x7:/a", ValueError, "invalid literal for int() with base 10: 'x7'"),
    (5, TypeError, "must be str, not int"),
])
def test_server_string_form_errors(text, error, message):
    with raises_exactly(error, message):
        ServerPath._parse_unicodeable(text)
    with raises_exactly(error, message):
        ServerPath(text)


class Int:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.mark.parametrize("ns, rel, expected_ns, parts", [
    (7, "/a/b", 7, ["7:/", "a", "b"]),
    (7, "/", 7, ["7:/"]),
    (7, "/a/", 7, ["7:/", "a", ""]),
    ("7", "/a", 7, ["7:/", "a"]),                         # any int() conversion
    (Int(9), "/a", 9, ["9:/", "a"]),
    (True, "/a", 1, ["1:/", "a"]),
    (0, "//", 0, ["0:/", "", ""]),
    (U64_MAX, "/a", U64_MAX, [f"{U64_MAX}:/", "a"]),
])
def test_pair_rule(ns, rel, expected_ns, parts):
    assert ServerPath._parse_ns_rel(ns, rel) == (expected_ns, 0, parts)


@pytest.mark.parametrize("ns, rel, error, message", [
    (7, "a/b", ValueError, "invalid path - missing leading slash"),
    (7, "", ValueError, "invalid path - missing slash"),
    (7, "a", ValueError, "invalid path - missing slash"),
    (-5, "/a", ValueError, "invalid path - namespace < 0"),
    (U64_MAX + 1, "/a", ValueError, "invalid path - namespace too large"),
    ("seven", "/a", ValueError, "invalid literal for int() with base 10: 'seven'"),
    (None, "/a", TypeError, "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"),
    (7, b"/a", TypeError, "must be str, not bytes"),
])
def test_pair_rule_errors(ns, rel, error, message):
    with raises_exactly(error, message):
        ServerPath._parse_ns_rel(ns, rel)
    if isinstance(rel, str):
        with raises_exactly(error, message):
            ServerPath.from_ns_rel(ns, rel)


def test_parse_ns_rel_wants_two_arguments():
    with pytest.raises(TypeError):
        ServerPath._parse_ns_rel(7)


class NsRel:
    def __init__(self, ns, rel):
        self.ns, self.rel = ns, rel


@pytest.mark.parametrize("argument", [
    "7:/a/b",
    NsRel(7, "/a/b"),
    NsRel("7", "/a/b"),
    (7, "/a/b"),
    [7, "/a/b"],
    iter((7, "/a/b")),
])
def test_every_server_form_gives_the_same_path(argument):
    expected = ServerPath("7:/a/b")
    assert ServerPath(argument) is expected
    assert ServerPath.from_ns_rel(7, "/a/b") is expected


@pytest.mark.parametrize("argument, message", [
    # a failed attribute or pair form gives way to the string form, whose
    # error is the one that stands
    (NsRel(-1, "/a"), "must be str, not NsRel"),
    ((7, "a"), "must be str, not tuple"),
    ((7, "/a", "b"), "must be str, not tuple"),
    ([], "must be str, not list"),
    (12, "must be str, not int"),
])
def test_server_forms_that_fail_report_the_string_form_error(argument, message):
    with raises_exactly(TypeError, message):
        ServerPath(argument)


def test_str_subclass_is_a_string_form():
    class Text(str):
        pass

    assert ServerPath(Text("7:/a")) is ServerPath("7:/a")
    assert PosixPath(Text("/a")) is PosixPath("/a")
    assert WinPath(Text("C:\\a")) is WinPath("C:\\a")


# ---- POSIX paths -----------------------------------------------------------

@pytest.mark.parametrize("text, parts", [
    ("/a/b", ["/", "a", "b"]),
    ("/", ["/"]),
    ("/a/b/", ["/", "a", "b", ""]),
    ("//", ["/", "", ""]),
    ("/a\\b", ["/", "a\\b"]),                             # a backslash is an ordinary character
    ("/\u00e9/\u4e2d/\U0001f600", ["/", "\u00e9", "\u4e2d", "\U0001f600"]),
])
def test_posix_string_form(text, parts):
    assert PosixPath._parse_unicodeable(text) == (0, 1, parts)


@pytest.mark.parametrize("text, error, message", [
    ("a/b", ValueError, "invalid path - missing leading slash"),
    ("", ValueError, "invalid path - missing slash"),
    ("a", ValueError, "invalid path - missing slash"),
    (b"/a", TypeError, "must be str, not bytes"),
])
def test_posix_string_form_errors(text, error, message):
    with raises_exactly(error, message):
        PosixPath(text)


# ---- win32 paths -----------------------------------------------------------

@pytest.mark.parametrize("text, scan", [
    ("C:\\x", (3, 4, 7)),
    ("z:\\", (3, 3, 7)),
    ("\\\\?\\c:\\x", (7, 8, 23)),
    ("\\\\srv\\share\\x", (11, 13, 10)),
    ("\\\\srv\\share", (11, 11, 10)),
    ("\\\\?\\unc\\srv\\sh", (14, 14, 26)),
    ("\\\\?\\UNC\\srv\\sh\\x", (14, 16, 26)),
])
def test_win32_root_scan(text, scan):
    assert WinPath._win32_parse_root(text) == scan
    assert PosixPath._win32_parse_root(text) == scan


@pytest.mark.parametrize("text", [
    "C:", "C:/x", "\\\\?\\x", "\\\\srv", "\\\\srv\\\\x", "\\\\?\\UNC\\srv", "1:\\x", "\u00e9:\\x",
    "\\\\\\share", "\\\\?\\\\\\srv\\sh", "", "x",
])
def test_win32_root_scan_refuses(text):
    with raises_exactly(ValueError, f"Not a valid win32 absolute path: {text!r}"):
        WinPath._win32_parse_root(text)


def test_win32_root_scan_wants_an_exact_str():
    class Text(str):
        pass

    with raises_exactly(TypeError, "expected unicode string, but got Text"):
        WinPath._win32_parse_root(Text("C:\\"))
    with pytest.raises(TypeError):
        WinPath._win32_parse_root(5)


@pytest.mark.parametrize("text, flags, parts", [
    ("C:\\a\\b", 7, ["C:\\", "a", "b"]),
    ("C:\\\\a", 7, ["C:\\", "a"]),                       # a doubled backslash after the drive
    ("C:\\", 7, ["C:\\"]),
    ("C:\\\\", 7, ["C:\\", ""]),
    ("C:\\a\\", 7, ["C:\\", "a", ""]),
    ("\\\\srv\\sh\\a", 10, ["\\\\srv\\sh", "a"]),
    ("\\\\srv\\sh\\", 10, ["\\\\srv\\sh", ""]),
    ("\\\\srv\\sh\\\\a", 10, ["\\\\srv\\sh", "", "a"]),  # no such allowance for UNC roots
    ("\\\\?\\C:\\x", 23, ["\\\\?\\C:\\", "x"]),
    ("\\\\?\\UNC\\srv\\sh\\x", 26, ["\\\\?\\UNC\\srv\\sh", "x"]),
    ("C:\\a/b", 7, ["C:\\", "a/b"]),
])
def test_win32_form(text, flags, parts):
    assert WinPath._parse_unicodeable(text) == (0, flags, parts)


@pytest.mark.parametrize("text, error, message", [
    ("C:\\a/b", ValueError, "invalid path, path component contains '/'"),
    ("C:\\a\\\\b", ValueError, "invalid path, includes ''"),
    ("C:\\a\\..", ValueError, "invalid path, includes '.' or '..'"),
    ("C:/a", ValueError, "Not a valid win32 absolute path: 'C:/a'"),
    (5, TypeError, "Can't convert 'int' object to str implicitly"),
])
def test_win32_form_errors(text, error, message):
    with raises_exactly(error, message):
        WinPath(text)


def test_parse_unicodeable_follows_the_class():
    class MyWin(WinPath):
        pass

    class MyPosix(PosixPath):
        pass

    assert MyWin._parse_unicodeable("C:\\a") == (0, 7, ["C:\\", "a"])
    assert MyPosix._parse_unicodeable("/a") == (0, 1, ["/", "a"])


# ---- node building -----------------------------------------------------------

@pytest.mark.parametrize("cls, text, message", [
    (PosixPath, "/a/../b", "invalid path, includes '.' or '..'"),
    (PosixPath, "/a/.", "invalid path, includes '.' or '..'"),
    (PosixPath, "/a//b", "invalid path, includes ''"),
    (PosixPath, "/a/b//", "invalid path, includes ''"),
    (ServerPath, "7:/a/../b", "invalid path, includes '.' or '..'"),
    (ServerPath, "7:/..", "invalid path, includes '.' or '..'"),
    (WinPath, "\\\\srv\\sh\\.", "invalid path, includes '.' or '..'"),
    # the first bad component in order decides, below existing folders too
    (PosixPath, "/a/../b//c", "invalid path, includes '.' or '..'"),
    (PosixPath, "/a//b/..", "invalid path, includes ''"),
    (WinPath, "C:\\a/b\\..", "invalid path, path component contains '/'"),
    (WinPath, "C:\\..\\a/b", "invalid path, includes '.' or '..'"),
])
def test_invalid_components(cls, text, message):
    with raises_exactly(ValueError, message):
        cls(text)
    root_text = cls._parse_unicodeable(text)[2][0]
    root = cls(root_text)
    folder = root.join("a")
    with raises_exactly(ValueError, message):
        cls(text)
    assert rapidlane._get_interned_objects() == {root, folder}


@pytest.mark.parametrize("text, expected", [
    ("/a/b/", "/a/b"),          # a trailing separator is dropped
    ("/a/", "/a"),
    ("/", "/"),
    ("/...", "/..."),           # only "." and ".." are refused
    ("/.a", "/.a"),
])
def test_posix_node_building(text, expected):
    assert str(PosixPath(text)) == expected
    assert PosixPath(text) is PosixPath(expected)


# ---- the constructor's arguments ---------------------------------------------

@pytest.mark.parametrize("cls", [ServerPath, PosixPath, WinPath])
def test_constructor_without_arguments(cls):
    with raises_exactly(TypeError, "constructor takes at least 1 argument (0 given)"):
        cls()
    with raises_exactly(TypeError, "constructor takes at least 1 argument (0 given)"):
        cls(lowered=True)


@pytest.mark.parametrize("cls", [ServerPath, PosixPath, WinPath])
def test_constructor_with_none(cls):
    with raises_exactly(ValueError, "ns_rel cannot be None"):
        cls(None)


@pytest.mark.parametrize("cls, root", [(ServerPath, "7:/"), (PosixPath, "/"), (WinPath, "C:\\")])
def test_further_arguments_are_components(cls, root):
    base = cls(root + "a")
    assert cls(root + "a", "b", "c") is base.join("b", "c")
    assert cls(base, "b", "c") is base.join("b", "c")
    assert cls(base) is base


@pytest.mark.parametrize("args, error, message", [
    (("/a", None), ValueError, "Path component cannot be None"),
    (("/a", "b", None, "c"), ValueError, "Path component cannot be None"),
    (("/a", 5), TypeError, "Can't convert 'int' object to str implicitly"),
    (("/a", "b/c"), ValueError, "invalid path, path component contains '/'"),
    (("/a/", "b"), ValueError, "invalid path, includes ''"),      # a trailing separator only at the end
    (("/a", "", "b"), ValueError, "invalid path, includes ''"),
    (("/a", ".."), ValueError, "invalid path, includes '.' or '..'"),
    # the first failure in order wins
    (("/a/..", None), ValueError, "invalid path, includes '.' or '..'"),
    (("/a", "..", 5), ValueError, "invalid path, includes '.' or '..'"),
    (("/a", 5, ".."), TypeError, "Can't convert 'int' object to str implicitly"),
    (("/a", "", None), ValueError, "invalid path, includes ''"),  # not the last component after all
])
def test_further_argument_errors(args, error, message):
    with raises_exactly(error, message):
        PosixPath(*args)


def test_last_further_argument_may_be_empty_for_a_local_path():
    assert PosixPath("/a", "") is PosixPath("/a")
    assert PosixPath("/a", "b", "") is PosixPath("/a/b")
    assert str(ServerPath("7:/a", "b", "")) == "7:/a/b/"


def test_further_argument_of_a_str_subclass():
    class Text(str):
        pass

    p = PosixPath("/a", Text("b"))
    assert p is PosixPath("/a/b")
    assert type(p.basename) is str
