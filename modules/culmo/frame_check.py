"""Holds the generated C of culmo._culmo to the figures in frame_figures.py.

check() reads the tables of the type context and returns what differs (an
empty list when all agree). layout_assertions() returns C compile-time
assertions of every record's size, alignment and field offsets and of every
enumeration's width, signedness and values, which the build appends to the
generated source so that the core library's header is held to them too.

    python3 frame_check.py GENERATED.c     # exit 1, listing each difference"""

import re
import sys

import frame_figures as figures


def _table(source: str, declaration: str) -> str:
    """The text between `declaration ... = {` and the closing `};`."""
    start = source.find(declaration)
    if start < 0:
        return ""
    start = source.index("{\n", start) + 2
    return source[start:source.index("\n};", start)]


def _context_count(source: str, comment: str) -> int | None:
    found = re.search(r"^  (\d+),  /\* " + re.escape(comment) + r" \*/$", source, re.MULTILINE)
    return int(found[1]) if found else None


def _expect(problems: list, what: str, seen, wanted) -> None:
    if seen != wanted:
        problems.append(f"{what}: {seen!r}, expected {wanted!r}")


def _check_entry(source: str, problems: list) -> None:
    found = re.search(r'PyInit__culmo\(void\)\n\{\n  return _cffi_init\("([^"]+)", (0x[0-9a-fA-F]+),',
                      source)
    if not found:
        problems.append("module entry: PyInit__culmo calling _cffi_init not found")
        return
    _expect(problems, "module name", found[1], figures.MODULE_NAME)
    _expect(problems, "module-format version", int(found[2], 16), figures.MODULE_FORMAT_VERSION)
    _expect(problems, "context flags", _context_count(source, "flags"), 1)


def _check_types(source: str, problems: list) -> None:
    opcodes = re.findall(r"^/\* *\d+ \*/ _CFFI_OP\(", _table(source, "_cffi_types[] ="),
                         re.MULTILINE)
    _expect(problems, "type opcodes", len(opcodes), figures.TYPE_OPCODES)
    _expect(problems, "num_types", _context_count(source, "num_types"), figures.TYPE_OPCODES)


def _check_globals(source: str, problems: list) -> None:
    entries = re.findall(r'^  \{ "(\w+)", [^,]+, _CFFI_OP\((\w+), -?\d+\), (.*) \},$',
                         _table(source, "_cffi_globals[] ="), re.MULTILINE)
    names = [name for name, _, _ in entries]
    wanted_total = sum(figures.GLOBALS_BY_KIND.values())
    _expect(problems, "globals", len(entries), wanted_total)
    _expect(problems, "num_globals", _context_count(source, "num_globals"), wanted_total)
    if names != sorted(names, key=lambda n: n.encode()):
        problems.append("globals are not sorted by name in byte order")
    kinds = {}
    for _, kind, _ in entries:
        kinds[kind] = kinds.get(kind, 0) + 1
    _expect(problems, "globals by kind", kinds, figures.GLOBALS_BY_KIND)
    enumerators = sorted(n for n, kind, _ in entries if kind == "_CFFI_OP_ENUM")
    _expect(problems, "enumeration constants", enumerators,
            sorted(n for values in figures.ENUMERATIONS.values() for n, _ in values))
    for name, kind, fourth in entries:
        if kind.startswith("_CFFI_OP_CPYTHON_BLTN") and fourth != f"(void *)_cffi_d_{name}":
            problems.append(f"{name}: direct-call entry is {fourth}")
        if kind == "_CFFI_OP_EXTERN_PYTHON" and fourth != f"(void *){name}":
            problems.append(f"{name}: trampoline is {fourth}")


def _check_fields(source: str, problems: list) -> None:
    """The field table holds each record's fields, in declaration order, at
    the place its structure entry names."""
    names = re.findall(r'^  \{ "(\w+)", ', _table(source, "_cffi_fields[] ="), re.MULTILINE)
    _expect(problems, "fields", len(names), figures.FIELDS)
    places = {name: (int(first), int(count)) for name, first, count in re.findall(
        r'^  \{ "\$(\w+)", -?\d+, [\w|]+,\n[^\n]*, (-?\d+), (\d+) \},$',
        _table(source, "_cffi_struct_unions[] ="), re.MULTILINE)}
    for record, (_, _, fields) in figures.RECORDS.items():
        first, count = places.get(record, (0, 0))
        _expect(problems, f"fields of {record}", names[first:first + count],
                [field for field, _, _ in fields])


def _check_structures(source: str, problems: list) -> None:
    entries = dict(re.findall(r'^  \{ "([$\w]+)", -?\d+, ([\w|]+),',
                              _table(source, "_cffi_struct_unions[] ="), re.MULTILINE))
    wanted = {f"${name}": ("0" if name in figures.UNCHECKED_RECORDS else "_CFFI_F_CHECK_FIELDS")
              for name in figures.RECORDS}
    wanted.update({name: "_CFFI_F_OPAQUE" for name in figures.OPAQUE_STRUCTURES})
    _expect(problems, "structures and their flags", entries, wanted)
    _expect(problems, "structures", len(entries), figures.STRUCTURES)
    _expect(problems, "num_struct_unions", _context_count(source, "num_struct_unions"),
            figures.STRUCTURES)


def _check_enumerations(source: str, problems: list) -> None:
    entries = dict(re.findall(r'^  \{ "\$(\w+)", \d+, [^\n]+\n    "([\w,]+)" \},$',
                              _table(source, "_cffi_enums[] ="), re.MULTILINE))
    _expect(problems, "enumerations", entries,
            {name: ",".join(n for n, _ in values) for name, values in figures.ENUMERATIONS.items()})
    _expect(problems, "num_enums", _context_count(source, "num_enums"),
            figures.ENUMERATION_TYPES)


def _check_type_names(source: str, problems: list) -> None:
    names = re.findall(r'^  \{ "(\w+)", \d+ \},$', _table(source, "_cffi_typenames[] ="),
                       re.MULTILINE)
    _expect(problems, "type names", sorted(names), sorted(figures.TYPE_NAMES))
    _expect(problems, "num_typenames", _context_count(source, "num_typenames"),
            figures.TYPE_NAMES_COUNT)


def _check_pointer_arguments(source: str, problems: list) -> None:
    _expect(problems, "pointer arguments",
            source.count("datasize = _cffi_prepare_pointer_call_argument("),
            figures.POINTER_ARGUMENTS)


def check(source: str) -> list[str]:
    problems = []
    for step in (_check_entry, _check_types, _check_globals, _check_fields, _check_structures,
                 _check_enumerations, _check_type_names, _check_pointer_arguments):
        step(source, problems)
    return problems


def layout_assertions() -> str:
    lines = ["", "/* Record layouts and enumerations as the core library's interface fixes them. */"]

    def static_assert(condition: str, message: str) -> None:
        lines.append(f'_Static_assert({condition}, "{message}");')

    for record, (size, alignment, fields) in figures.RECORDS.items():
        static_assert(f"sizeof({record}) == {size}", f"{record} is {size} bytes")
        static_assert(f"_Alignof({record}) == {alignment}", f"{record} aligns to {alignment}")
        for field, offset, width in fields:
            static_assert(f"offsetof({record}, {field}) == {offset}",
                          f"{record}.{field} at offset {offset}")
            static_assert(f"sizeof((({record} *)0)->{field}) == {width}",
                          f"{record}.{field} is {width} bytes")
    for enumeration, values in figures.ENUMERATIONS.items():
        static_assert(f"sizeof({enumeration}) == 4 && ({enumeration})-1 > 0",
                      f"{enumeration} is a 4-byte unsigned type")
        for enumerator, value in values:
            static_assert(f"{enumerator} == {value}", f"{enumerator} is {value}")
    return "\n".join(lines) + "\n"


def main(argv: list[str]) -> int:
    with open(argv[1], encoding="utf-8") as generated:
        problems = check(generated.read())
    for problem in problems:
        print(f"{argv[1]}: frame differs: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
