"""The module as the client imports it: its attributes and types."""

import os

import pytest
import rapidlane
from rapidlane import PosixPath, ServerPath, WinPath

RapidLane = rapidlane._get_leakcheck_objects()[0]


def test_is_the_build_under_test():
    expected = os.environ.get("RAPIDLANE_MODULE_DIR")
    if not expected:
        pytest.skip("run outside ctest")
    assert os.path.dirname(rapidlane.__file__) == expected


def test_docstring_and_flags():
    assert rapidlane.__doc__ == "Module for our custom ServerPath object"
    assert list(rapidlane._flags.items()) == [
        ("RLFLAG_ROOT_HAS_SLASH", 1),
        ("RLFLAG_WIN32", 2),
        ("RLFLAG_WIN32_DRIVE_LETTER", 4),
        ("RLFLAG_WIN32_UNC_PATH", 8),
        ("RLFLAG_WIN32_NT_ESCAPED", 16),
    ]


@pytest.mark.parametrize("cls, name, doc", [
    (RapidLane, "RapidLane", "RapidLane base type"),
    (ServerPath, "ServerPath", "ServerPath type"),
    (PosixPath, "PosixPath", "PosixPath type"),
    (WinPath, "WinPath", "WinPath type"),
])
def test_type_names_and_docstrings(cls, name, doc):
    assert cls.__module__ == "rapidlane"
    assert cls.__name__ == name
    assert cls.__doc__ == doc


def test_path_types_derive_from_the_hidden_base():
    for cls in (ServerPath, PosixPath, WinPath):
        assert cls.__bases__ == (RapidLane,)
    assert not hasattr(rapidlane, "RapidLane")


def test_base_type_cannot_be_instantiated():
    with pytest.raises(TypeError):
        RapidLane("/a")


def test_only_local_types_can_be_derived_from():
    class MyPosix(PosixPath):
        pass

    class MyWin(WinPath):
        pass

    with pytest.raises(TypeError):
        type("MyServer", (ServerPath,), {})


def test_leakcheck_objects_are_the_static_objects():
    objects = rapidlane._get_leakcheck_objects()
    assert objects[1:4] == (ServerPath, PosixPath, WinPath)
    sentinel = objects[4]
    assert type(sentinel) is RapidLane
    assert str(sentinel) == "<LOWERED_SENTINEL>"
    assert sentinel not in rapidlane._get_interned_objects()


def test_methods_and_getters_of_each_type():
    server_only = {"ns_rel", "from_ns_rel", "_parse_ns_rel", "rel", "ns"}
    local_only = {"split", "_join_nfc_components_mac", "_win32_parse_root", "__conform__", "_internal_ns"}
    shared = {"vn_lower", "is_parent_of", "__unicode__", "to_unicode", "join", "_parse_unicodeable",
              "__reduce__", "is_root", "dirname", "basename", "_internal_basename", "_internal_dirname",
              "_internal_flags"}
    server_names = set(vars(ServerPath))
    local_names = set(vars(PosixPath))
    assert shared | server_only <= server_names and not local_only & server_names
    assert shared | local_only <= local_names and not server_only & local_names
    assert set(vars(WinPath)) == local_names
    assert ServerPath.is_root.__doc__ == "true if this ServerPath is a namespace root"
    assert ServerPath.dirname.__doc__ == "parent path of current ServerPath, self if ServerPath is namespace root"
    assert ServerPath.basename.__doc__ == "file name current ServerPath"
    assert ServerPath.rel.__doc__ == "relative path to namespace"
    assert PosixPath.is_root.__doc__ == "true if this path is a root path"
    assert PosixPath.dirname.__doc__ == ServerPath.dirname.__doc__
    assert PosixPath.basename.__doc__ == ServerPath.basename.__doc__


def test_fields_are_read_only():
    p = PosixPath("/a")
    for name in ("_internal_ns", "_internal_basename", "_internal_dirname", "_internal_flags", "dirname"):
        with pytest.raises(AttributeError):
            setattr(p, name, 1)
    with pytest.raises(AttributeError):
        p.anything = 1
