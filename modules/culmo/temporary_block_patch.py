"""Mends the wrappers that cffi 1.15 generates so that a failed argument
conversion frees the temporary blocks already taken for earlier arguments.

cffi gives each wrapper with a pointer argument a chain head,
`large_args_free`, and frees the chain only on the normal way out; every
early `return NULL;` after a conversion failure leaves the blocks of the
arguments before it allocated (an initializer list of 100 char pointers
loses about 800 bytes per failed call). The mend turns each early return of
such a wrapper into one that frees the chain first.

The patch refuses to run on source that does not have the shape it knows:
a newer cffi that words the wrappers differently must be looked at again,
not patched blindly."""

import re

CHAIN_DECLARATION = "  struct _cffi_freeme_s *large_args_free = NULL;\n"
CHAIN_RELEASE = "if (large_args_free != NULL) _cffi_free_array_arguments(large_args_free);"
# The failure branch of the array conversion, as cffi 1.15 writes it.
ARRAY_FAILURE = re.compile(
    r"datasize, &large_args_free\) < 0\)\n(?P<indent> +)return NULL;\n")
EARLY_RETURN = re.compile(r"^(?P<indent> +)return NULL;$", re.MULTILINE)
WRAPPER = re.compile(
    r"^_cffi_f_(?P<name>\w+)\(PyObject \*self, PyObject \*\w+\)\n\{\n(?P<body>.*?)\n\}\n",
    re.MULTILINE | re.DOTALL)


class PatchError(RuntimeError):
    pass


def _mend_body(body: str) -> tuple[str, int]:
    if CHAIN_DECLARATION not in body + "\n":
        return body, 0
    return EARLY_RETURN.subn(
        lambda m: f"{m['indent']}{{ {CHAIN_RELEASE} return NULL; }}", body)


def free_chain_on_early_return(source: str) -> tuple[str, int]:
    """Returns the mended source and the number of early returns mended.
    Raises PatchError when the generated wrappers do not look as expected."""
    if CHAIN_RELEASE not in source:
        raise PatchError("the wrappers do not free their chain of temporary blocks "
                         "the way this patch expects; look at the generator's output again")
    failures = len(ARRAY_FAILURE.findall(source))
    if failures == 0:
        raise PatchError("no array-conversion failure branch found to mend; "
                         "look at the generator's output again")

    mended_total = 0
    with_chain = 0

    def mend(match: re.Match) -> str:
        nonlocal mended_total, with_chain
        body, count = _mend_body(match["body"])
        with_chain += count > 0
        mended_total += count
        return match[0].replace(match["body"], body, 1)

    mended = WRAPPER.sub(mend, source)
    if ARRAY_FAILURE.search(mended):
        raise PatchError("an array-conversion failure branch lies outside every known "
                         "wrapper and was left as it was")
    if with_chain == 0:
        raise PatchError("no wrapper with a chain of temporary blocks was found")
    return mended, mended_total
