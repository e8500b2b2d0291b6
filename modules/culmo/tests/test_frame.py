"""The generated frame matches its figures, and what Python code sees of the
records and enumerations matches the native layout."""

import pytest

import frame_check
import frame_figures
from conftest import GENERATED_SOURCE
from culmo._culmo import ffi, lib


@pytest.fixture(scope="module")
def generated() -> str:
    return GENERATED_SOURCE.read_text(encoding="utf-8")


def test_generated_frame_matches_the_figures(generated):
    assert frame_check.check(generated) == []


@pytest.mark.parametrize("original, tampered, problem", [
    ("0x2601, &_cffi_type_context", "0x2701, &_cffi_type_context", "module-format version"),
    ('  { "Background", ', '  { "Zackground", ', "byte order"),
    ("_CFFI_OP(_CFFI_OP_CPYTHON_BLTN_O, ", "_CFFI_OP(_CFFI_OP_CPYTHON_BLTN_V, ", "globals by kind"),
    ("_CFFI_F_CHECK_FIELDS,", "0,", "structures and their flags"),
    ("datasize = _cffi_prepare_pointer_call_argument(", "datasize = 0; (", "pointer arguments"),
    # a field table in another order than the record declares its fields
    ('{ "level", offsetof(Record, level)', '{ "msg", offsetof(Record, level)', "fields of Record"),
    ("  18,  /* num_struct_unions */", "  19,  /* num_struct_unions */", "num_struct_unions"),
    ("  42,  /* num_typenames */", "  41,  /* num_typenames */", "num_typenames"),
])
def test_frame_check_names_what_differs(generated, original, tampered, problem):
    assert original in generated
    problems = frame_check.check(generated.replace(original, tampered, 1))
    assert any(problem in text for text in problems), problems


@pytest.mark.parametrize("record", sorted(frame_figures.RECORDS))
def test_record_layout_as_python_code_sees_it(record):
    size, alignment, fields = frame_figures.RECORDS[record]
    assert (ffi.sizeof(record), ffi.alignof(record)) == (size, alignment)
    seen = dict(ffi.typeof(record).fields)
    assert [(name, ffi.offsetof(record, name), ffi.sizeof(seen[name].type))
            for name, _, _ in fields] == fields


def test_enumeration_constants():
    assert (lib.Background, lib.UnexpectedPayloadError, lib.INFO) == (0, 7, 1)
    for enumeration, values in frame_figures.ENUMERATIONS.items():
        assert [(name, getattr(lib, name)) for name, _ in values] == values
        assert ffi.sizeof(enumeration) == 4
        # Unsigned 32-bit underneath: -1 wraps instead of staying negative.
        assert int(ffi.cast(enumeration, -1)) == 0xFFFFFFFF


def test_level_has_no_zero():
    assert 0 not in ffi.typeof("Level").elements
    assert ffi.typeof("Level").elements[1] == "INFO"


def test_handle_and_text_type_names():
    for name in frame_figures.HANDLE_NAMES:
        assert ffi.typeof(name) is ffi.typeof("void")
    assert ffi.typeof("LPCTSTR") is ffi.typeof("const wchar_t *")
    assert ffi.typeof("TBYTE") is ffi.typeof("wchar_t")
