"""A small pure-Python model of how rapidlane parses and builds paths, used
by the property tests as the reference."""

SERVER, POSIX, WIN32 = "server", "posix", "win32"

ROOT_HAS_SLASH, WIN32_FLAG, DRIVE, UNC, ESCAPED = 1, 2, 4, 8, 16


class ModelError(Exception):
    """A ValueError the module raises, with its exact text."""


def parse_namespace(x):
    value = int(x)
    if value < 0:
        raise ModelError("invalid path - namespace < 0")
    if value >= 2**64:
        raise ModelError("invalid path - namespace too large")
    return value


def split_string(kind, text):
    pieces = text.split("/")
    if len(pieces) < 2:
        raise ModelError("invalid path - missing slash")
    if len(pieces) == 2 and pieces[1] == "":
        pieces.pop()
    if kind == SERVER:
        first = pieces[0]
        if len(first) < 2:
            raise ModelError("invalid path - no namespace")
        if not first.endswith(":"):
            raise ModelError("invalid path - missing colon")
        ns = parse_namespace(first[:-1])
        return ns, 0, [f"{ns}:/"] + pieces[1:]
    if pieces[0]:
        raise ModelError("invalid path - missing leading slash")
    return 0, ROOT_HAS_SLASH, ["/"] + pieces[1:]


def scan_win32_root(s):
    """(root end, length, flags)."""
    bad = ModelError(f"Not a valid win32 absolute path: {s!r}")
    prefixed, p, unc_start = False, 0, None
    if s.startswith("\\\\?\\"):
        prefixed, p = True, 4
        if len(s) >= 8 and s[4] in "uU" and s[5] in "nN" and s[6] in "cC" and s[7] == "\\":
            unc_start = 8
    escaped = ESCAPED if prefixed else 0
    if unc_start is None:
        rest = s[p:]
        if len(rest) >= 3 and rest[0].isascii() and rest[0].isalpha() and rest[1] == ":" and rest[2] == "\\":
            return p + 3, len(s), ROOT_HAS_SLASH | WIN32_FLAG | DRIVE | escaped
        if prefixed or not s.startswith("\\\\"):
            raise bad
        unc_start = 2
    server_end = s.find("\\", unc_start)
    if server_end < 0 or server_end == unc_start:
        raise bad
    share_end = s.find("\\", server_end + 1)
    if share_end < 0:
        share_end = len(s)
    if share_end == server_end + 1:
        raise bad
    return share_end, len(s), WIN32_FLAG | UNC | escaped


def split_win32(text):
    end, length, flags = scan_win32_root(text)
    if end == length:
        return 0, flags, [text]
    pieces = text[end - (flags & ROOT_HAS_SLASH):].split("\\")
    if flags & DRIVE and pieces[1] == "":
        pieces.pop(0)
    pieces[0] = text[:end]
    return 0, flags, pieces


def parse(kind, text):
    """(ns, flags, [root text, components...]) as _parse_unicodeable gives it."""
    return split_win32(text) if kind == WIN32 else split_string(kind, text)


def intern_components(kind, flags, components, last_allowed=True):
    """The components that node building keeps, or ModelError."""
    kept = []
    for i, c in enumerate(components):
        last = last_allowed and i == len(components) - 1
        if c in (".", ".."):
            raise ModelError("invalid path, includes '.' or '..'")
        if c == "":
            if kind == SERVER:
                kept.append(c)
                continue
            if last:
                break
            raise ModelError("invalid path, includes ''")
        if "/" in c:
            raise ModelError("invalid path, path component contains '/'")
        if flags & WIN32_FLAG and "\\" in c:
            raise ModelError("invalid path, path component contains '\\'")
        kept.append(c)
    return kept


def string_form(kind, flags, root, components):
    if not components:
        return root
    separator = "\\" if flags & WIN32_FLAG else "/"
    joined = separator.join(components)
    if kind == SERVER or flags & ROOT_HAS_SLASH:
        return root + joined
    return root + separator + joined


def build(kind, text):
    """(ns, flags, root, components, string form) of the path built from text."""
    ns, flags, parts = parse(kind, text)
    components = intern_components(kind, flags, parts[1:])
    return ns, flags, parts[0], components, string_form(kind, flags, parts[0], components)
