"""Component texts of every length and width: splitting, string forms,
equality of nearly equal texts, the hash of the strs made for components,
and building below an existing path of any depth."""

import pytest
import rapidlane
from rapidlane import PosixPath, ServerPath, WinPath

# One character of each width the interpreter stores texts in.
WIDTHS = ["a", "\u00e9", "\u4e2d", "\U0001f600"]
# Around the sizes that texts are copied, compared and scanned in: single
# bytes, words of 4 and 8, runs of 16 and more.
LENGTHS = [1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40]
KINDS = [(PosixPath, "/", "/"), (WinPath, "C:\\", "\\"), (ServerPath, "7:/", "/")]


def components_of(path):
    components = []
    while not path.is_root:
        components.append(path.basename)
        path = path.dirname
    return components[::-1]


def texts_of_length(length, char):
    """Names of the given length whose own characters vary, in an ASCII text
    and in one holding `char`, so that a wide character lands in the first,
    middle and last place."""
    plain = "".join("xyz"[i % 3] for i in range(length))
    wide = {plain[:i] + char + plain[i + 1:] for i in {0, length // 2, length - 1}}
    return [plain, *sorted(wide)]


@pytest.mark.parametrize("cls, root, separator", KINDS)
@pytest.mark.parametrize("char", WIDTHS)
def test_texts_of_every_length_split_and_join_back(cls, root, separator, char):
    for length in LENGTHS:
        for name in texts_of_length(length, char):
            # separators before, inside and after a run of 16 bytes
            components = [name, "q", name + name, name[:1]]
            text = root + separator.join(components)
            path = cls(text)
            assert str(path) == text
            assert components_of(path) == components
            assert cls(text) is path
            if cls is not ServerPath:
                assert path.split() == text.split(separator)


@pytest.mark.parametrize("char", WIDTHS)
def test_texts_differing_in_one_place_are_different_paths(char):
    for length in LENGTHS:
        name = "m" * length
        kept = PosixPath("/d/" + name)
        for at in {0, length // 2, length - 1}:
            other = name[:at] + char + name[at + 1:]
            assert PosixPath("/d/" + other) is not kept
            assert PosixPath("/d/" + other).basename == other
        assert PosixPath("/d/" + name) is kept


# One-byte characters, the Latin-1 letters among them.
DIGITS = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" + "".join(map(chr, range(0xC0, 0x100)))


def texts_with_colliding_hashes(prefix, tail_length):
    """Two texts of the prefix and a tail of the given length whose hashes
    agree in their low 32 bits, so that paths ending in them agree in hash
    and length and only their texts tell them apart."""
    seen = {}
    for i in range(len(DIGITS) ** tail_length):
        tail = ""
        for _ in range(tail_length):
            i, digit = divmod(i, len(DIGITS))
            tail += DIGITS[digit]
        text = prefix + tail
        low = hash(text) & 0xFFFFFFFF
        if low in seen:
            return seen[low], text
        seen[low] = text
    pytest.fail("no collision found")


# Texts that agree in their first bytes and differ only further on: short
# ones, ones that differ only in the second of two words, and ones that
# differ only beyond a run of 16.
@pytest.mark.parametrize("prefix, tail_length", [("", 3), ("pppp", 3), ("pppppppp", 4), ("p" * 16, 4)])
def test_components_whose_hashes_collide_stay_distinct(prefix, tail_length):
    first_text, second_text = texts_with_colliding_hashes(prefix, tail_length)
    first = PosixPath("/d/" + first_text)
    second = PosixPath("/d/" + second_text)
    assert hash(first) == hash(second) and len(first) == len(second)
    assert first is not second and first != second
    assert str(second) == "/d/" + second_text
    assert PosixPath("/d/" + second_text) is second and PosixPath("/d", first_text) is first
    below = second.join("x")
    assert PosixPath("/d/" + second_text + "/x") is below and below.dirname is second


class Text(str):
    def __hash__(self):
        return 1


def built_components(text):
    """(how it was built, the component str) for `text` as the last
    component of paths built in each way that makes a new str for it."""
    yield "string", PosixPath("/d/" + text + "/e").dirname.basename
    yield "wide string", PosixPath("/\U0001f600/" + text).basename
    yield "server string", ServerPath("7:/d/" + text).basename
    yield "win32 string", WinPath("C:\\d\\" + text).basename
    yield "join of a str subclass", PosixPath("/j").join(Text(text)).basename
    yield "further argument", PosixPath("/f", Text(text)).basename


@pytest.mark.parametrize("text", ["b", "name.txt", "x" * 33, "caf\u00e9", "\u4e2d\u6587", "\U0001f600s"])
def test_component_strs_hash_like_the_equal_text(text):
    for how, component in built_components(text):
        assert type(component) is str, how
        assert component == text, how
        assert hash(component) == hash(str(text)), how
        assert {str(text): how}[component] == how


def test_empty_component_of_a_server_path():
    component = ServerPath("7:/a//b").dirname.basename
    assert component == "" and hash(component) == hash("")


DEPTH = 8
NAMES = [f"n{i}" for i in range(DEPTH)]


@pytest.mark.parametrize("cls, root, separator", KINDS)
def test_building_below_an_existing_path_of_any_depth(cls, root, separator):
    for kept_depth in range(-1, DEPTH + 1):  # -1: not even the root exists
        kept = cls(root + separator.join(NAMES[:kept_depth])) if kept_depth >= 0 else None
        path = cls(root + separator.join(NAMES))
        ancestors = [path]
        while not ancestors[-1].is_root:
            ancestors.append(ancestors[-1].dirname)
        ancestors.reverse()
        assert [a.basename for a in ancestors[1:]] == NAMES
        if kept is not None:
            assert ancestors[kept_depth] is kept
        assert rapidlane._get_interned_objects() == set(ancestors)
        # the same again by joining onto every ancestor
        for depth, ancestor in enumerate(ancestors):
            assert ancestor.join(*NAMES[depth:]) is path
        del kept, path, ancestors, ancestor
        assert rapidlane._get_interned_objects() == set()
