"""Mends the wrappers that cffi 1.15 generates so that a record passed by
value starts from zero bytes before the backend converts the argument into
it.

The wrapper's copy of the record is an uninitialised local, and the backend
writes only the fields that a dict or list initializer names: the others
(and the padding) reach the core library as whatever lay on the stack, so
`culmo_context_configure(ctx, {"common": ffi.NULL})` hands over stray
pointers for `logging`, `flagora` and `auto_updater`. ffi.new() zeroes what
an initializer leaves out, and so does the wrapper's storage for pointer
arguments; the mend gives records by value the same start.

Like the temporary-block mend it refuses source that does not have the
shape it knows."""

import re

from temporary_block_patch import WRAPPER, PatchError

# The general conversion of a by-value argument, as cffi 1.15 writes it.
GENERAL_CONVERSION = re.compile(
    r"^(?P<indent>  )if \(_cffi_to_c\(\(char \*\)&(?P<local>x\d+), _cffi_type\(\d+\), arg\d+\) < 0\)$",
    re.MULTILINE)


def _local_types(body: str) -> dict[str, str]:
    return {local: c_type for c_type, local in re.findall(r"^  (\w+) (x\d+);$", body, re.MULTILINE)}


def zero_records_before_conversion(source: str, records) -> tuple[str, int]:
    """Returns the mended source and the number of record arguments mended.
    `records` names the record types; other by-value conversions (the
    enumerations, which the backend writes whole) stay as they are."""
    mended_total = 0

    def mend(match: re.Match) -> str:
        nonlocal mended_total
        types = _local_types(match["body"])

        def zero_first(conversion: re.Match) -> str:
            nonlocal mended_total
            local = conversion["local"]
            if types.get(local) not in records:
                return conversion[0]
            mended_total += 1
            return f"{conversion['indent']}memset(&{local}, 0, sizeof({local}));\n{conversion[0]}"

        body = GENERAL_CONVERSION.sub(zero_first, match["body"])
        return match[0].replace(match["body"], body, 1)

    mended = WRAPPER.sub(mend, source)
    if mended_total == 0:
        raise PatchError("no by-value record conversion found to mend; "
                         "look at the generator's output again")
    return mended, mended_total
