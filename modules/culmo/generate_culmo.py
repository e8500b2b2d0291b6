"""Writes the C source of culmo._culmo: cffi's generator output for the
declarations, with its two mends applied (temporary blocks freed on every
early return, records by value zeroed before conversion) and the record
layout and function signature assertions appended. Fails, writing
nothing, when a mend finds nothing to mend or the frame differs from its
figures.

    /usr/bin/python3 -B generate_culmo.py OUTPUT.c"""

import os
import sys
import tempfile

import culmo_ffi
import frame_check
import frame_figures
import record_argument_patch
import signature_check
import temporary_block_patch


def generate(ffi) -> str:
    with tempfile.TemporaryDirectory() as scratch:
        raw = os.path.join(scratch, "_culmo.c")
        ffi.emit_c_code(raw)
        with open(raw, encoding="utf-8") as emitted:
            return emitted.read()


def main(argv: list[str]) -> int:
    output = argv[1]
    ffi = culmo_ffi.make_ffi()
    try:
        source, mended = temporary_block_patch.free_chain_on_early_return(generate(ffi))
        source, zeroed = record_argument_patch.zero_records_before_conversion(
            source, frame_figures.RECORDS)
    except temporary_block_patch.PatchError as error:
        print(f"generate_culmo: {error}", file=sys.stderr)
        return 1
    problems = frame_check.check(source)
    for problem in problems:
        print(f"generate_culmo: frame differs: {problem}", file=sys.stderr)
    if problems:
        return 1
    source += frame_check.layout_assertions() + signature_check.signature_assertions(ffi)
    # Written whole under a temporary name first: a failed run must not
    # leave a half-written source that the next build takes as up to date.
    partial = output + ".partial"
    with open(partial, "w", encoding="utf-8") as written:
        written.write(source)
    os.replace(partial, output)
    print(f"generate_culmo: {output} ({mended} early returns now free the temporary blocks, "
          f"{zeroed} records by value start from zero)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
