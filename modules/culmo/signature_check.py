"""Compile-time assertions that each bound function has, in the core
library's header, exactly the type the declarations give it. cffi's
wrappers call the functions directly, so without these a header that says
`int` where the declarations say `unsigned int` would compile into silent
conversions instead of failing the build."""

import cffi


def signature_assertions(ffi: cffi.FFI) -> str:
    # cffi keeps the parsed declarations on its parser; the recompiler reads
    # the same dictionary.
    declarations = ffi._parser._declarations
    lines = ["", "/* Every bound function as the core library's header declares it. */"]
    for key in sorted(declarations):
        kind, _, name = key.partition(" ")
        if kind != "function":
            continue
        function_type, _ = declarations[key]
        lines.append(
            f"_Static_assert(__builtin_types_compatible_p(__typeof__(&{name}), "
            f"{function_type.get_c_name('')}), \"{name} differs from its declaration\");")
    return "\n".join(lines) + "\n"
