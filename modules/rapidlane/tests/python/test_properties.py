"""Parsing and string forms checked against the pure-Python model of the
rules (path_model.py) on generated texts."""

import os

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from rapidlane import PosixPath, ServerPath, WinPath

import path_model as model
from checks import raises_exactly

# Fewer examples under AddressSanitizer, where everything runs slower.
EXAMPLES = 150 if os.environ.get("RAPIDLANE_UNDER_ASAN") else 600
SETTINGS = settings(max_examples=EXAMPLES, deadline=None, database=None,
                    suppress_health_check=[HealthCheck.function_scoped_fixture])

TYPES = {model.SERVER: ServerPath, model.POSIX: PosixPath, model.WIN32: WinPath}

# Pieces that the rules treat specially, glued together at random, plus
# characters of every width.
PIECES = ["/", "\\", ":", ".", "..", "?", "UNC", "unc", "C:", "7", "007", "-1", " ", "a", "B", "\u00e9",
          "\u4e2d", "\U0001f600", "18446744073709551615", "18446744073709551616", "\\\\", "\\\\?\\", "//"]
texts = st.lists(st.sampled_from(PIECES), max_size=10).map("".join) | st.text(
    alphabet=st.sampled_from("/\\:.?aC7 \u00e9\U0001f600"), max_size=14)

# Mostly well-formed paths of one kind: a root, then components (some of
# them empty, "." or ".."), mostly with that kind's separator. Each list
# holds the valid roots, then roots that the rules refuse.
ROOTS = {
    model.SERVER: (["7:/", "007:/", "0:/", " 3 :/", "18446744073709551615:/"],
                   ["18446744073709551616:/", "-1:/", "x:/", ":/", "7/"]),
    model.POSIX: (["/"], ["", "a/"]),
    model.WIN32: (["C:\\", "z:\\", "\\\\?\\C:\\", "\\\\srv\\sh", "\\\\?\\UNC\\s\\h", "\\\\?\\unc\\s\\h"],
                  ["C:", "\\\\srv", "C:/", "\\\\?\\C:"]),
}
SEPARATORS = {model.SERVER: "/", model.POSIX: "/", model.WIN32: "\\"}
names = st.text(alphabet=st.sampled_from("abC:? \u00e9\u4e2d\U0001f600"), min_size=1, max_size=4)
component_texts = st.integers(0, 3).flatmap(
    lambda i: st.sampled_from(["", ".", "..", "...", ".a", "a."]) if i == 0 else names)


def path_texts(kind):
    own = SEPARATORS[kind]
    other = "/" if own == "\\" else "\\"
    valid, refused = ROOTS[kind]

    def assemble(root, components, separator):
        if not components:
            return root
        return (root[:-1] if root.endswith(own) else root) + own + separator.join(components)

    roots = st.integers(0, 2).flatmap(lambda i: st.sampled_from(refused if i == 0 else valid))
    separators = st.sampled_from([own, own, own, own, other])
    structured = st.builds(assemble, roots, st.lists(component_texts, max_size=5), separators)
    # three in four draws are structured (one_of would draw its branches evenly)
    return st.integers(0, 3).flatmap(lambda i: texts if i == 0 else structured)


def components_of(path):
    """(root text, components from the root down) read from the nodes."""
    components = []
    while not path.is_root:
        components.append(path.basename)
        path = path.dirname
    return path._internal_basename, components[::-1]


def model_outcome(model_call, module_call):
    """The model's result; when the model refuses, the module must refuse with
    the same ValueError text, and the result is None."""
    try:
        return model_call()
    except (model.ModelError, ValueError) as error:  # ValueError: int() of a namespace
        with raises_exactly(ValueError, str(error)):
            module_call()
        return None


@pytest.mark.parametrize("kind", TYPES)
@SETTINGS
@given(data=st.data())
def test_parsing_and_building_follow_the_model(kind, data):
    cls = TYPES[kind]
    text = data.draw(path_texts(kind), label="text")
    parsed = model_outcome(lambda: model.parse(kind, text), lambda: cls._parse_unicodeable(text))
    if parsed is not None:
        assert cls._parse_unicodeable(text) == parsed
    built = model_outcome(lambda: model.build(kind, text), lambda: cls(text))
    if built is None:
        return
    ns, flags, root, components, string = built
    path = cls(text)
    assert str(path) == string
    assert len(path) == len(string)
    assert components_of(path) == (root, components)
    assert path._internal_flags == flags
    assert (path.ns if kind == model.SERVER else path._internal_ns) == ns
    assert cls(string) is path
    if kind != model.SERVER:
        separator = "\\" if flags & model.WIN32_FLAG else "/"
        assert path.split() == string.split(separator)


@SETTINGS
@given(text=path_texts(model.WIN32))
def test_win32_root_scan_follows_the_model(text):
    scanned = model_outcome(lambda: model.scan_win32_root(text), lambda: WinPath._win32_parse_root(text))
    if scanned is not None:
        assert WinPath._win32_parse_root(text) == scanned


names = st.text(alphabet=st.sampled_from("abcXYZ\u00e9\u4e2d\U0001f600."), min_size=1, max_size=4).filter(
    lambda name: name not in (".", ".."))


@SETTINGS
@given(ns=st.integers(0, 2**64 - 1), left=st.lists(names, max_size=4), right=st.lists(names, max_size=4))
def test_order_and_equality_follow_the_component_sequences(ns, left, right):
    a = ServerPath.from_ns_rel(ns, "/" + "/".join(left))
    b = ServerPath.from_ns_rel(ns, "/" + "/".join(right))
    assert (a < b) == (left < right)
    assert (a == b) == (left == right) == (a is b)
    assert (a.is_parent_of(b)) == (len(left) < len(right) and right[:len(left)] == left)
    assert a.join(*right) is ServerPath.from_ns_rel(ns, "/" + "/".join(left + right))
