"""The build step's mend of cffi's wrappers: every early return of a wrapper
that may hold temporary blocks frees them, and the mend refuses source whose
shape it does not know."""

import re

import pytest

import culmo_ffi
import frame_figures
import generate_culmo
import record_argument_patch
import temporary_block_patch


@pytest.fixture(scope="module")
def emitted() -> str:
    return generate_culmo.generate(culmo_ffi.make_ffi())


def wrappers(source: str) -> dict[str, str]:
    return {m["name"]: m["body"] for m in temporary_block_patch.WRAPPER.finditer(source)}


def test_every_early_return_of_a_wrapper_with_blocks_frees_them(emitted):
    mended, count = temporary_block_patch.free_chain_on_early_return(emitted)
    bodies = wrappers(mended)
    assert len(bodies) == 102
    with_chain = {n: b for n, b in bodies.items() if "large_args_free = NULL" in b}
    # As cffi writes them, these returns leave the chain behind.
    assert all("      return NULL;\n" in b for n, b in wrappers(emitted).items() if n in with_chain)
    early_returns = sum(len(re.findall(r"return NULL;", b)) for b in with_chain.values())
    assert count == early_returns > 0
    assert all(re.search(r"(?<!_cffi_free_array_arguments\(large_args_free\); )return NULL;", b) is None
               for b in with_chain.values())
    # Wrappers without pointer arguments are left as they were.
    assert {n: b for n, b in bodies.items() if n not in with_chain} == \
        {n: b for n, b in wrappers(emitted).items() if n not in with_chain}


@pytest.mark.parametrize("change", [
    # a newer generator that words the failure branch differently
    lambda s: s.replace("datasize, &large_args_free) < 0)\n      return NULL;",
                        "datasize, &large_args_free) < 0)\n      goto fail;"),
    # or frees its chain some other way
    lambda s: s.replace("_cffi_free_array_arguments(large_args_free);", "release_all(large_args_free);"),
])
def test_mend_refuses_source_of_another_shape(emitted, change):
    with pytest.raises(temporary_block_patch.PatchError):
        temporary_block_patch.free_chain_on_early_return(change(emitted))


def test_records_by_value_start_from_zero(emitted):
    mended, count = record_argument_patch.zero_records_before_conversion(
        emitted, frame_figures.RECORDS)
    zeroed = {name: re.findall(r"memset\(&(x\d+), 0, sizeof\(\1\)\);\n  if \(_cffi_to_c\(\(char \*\)&\1,",
                               body)
              for name, body in wrappers(mended).items()}
    assert {name: locals_ for name, locals_ in zeroed.items() if locals_} == {
        "culmo_context_create": ["x0"], "culmo_context_configure": ["x1"],
        "vntlog_log": ["x1"], "vntlog_log_with_options": ["x1", "x2"]}
    assert count == 5
    with pytest.raises(temporary_block_patch.PatchError):
        record_argument_patch.zero_records_before_conversion(
            emitted.replace("if (_cffi_to_c((char *)&", "if (_cffi_convert((char *)&"),
            frame_figures.RECORDS)
