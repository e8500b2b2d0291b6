"""The module loads through cffi's backend, and fails cleanly without it."""

import _cffi_backend

import culmo._culmo
from conftest import run_python
from culmo._culmo import ffi, lib


def test_import_builds_the_module_through_the_backend():
    assert isinstance(ffi, _cffi_backend.FFI)
    assert type(lib).__name__ == "Lib"
    assert culmo._culmo.__name__ == "culmo._culmo"
    # Functions, enumerators and callbacks are all reachable by name.
    assert lib.heap_memory_usage() == 0x123456789ABC
    assert lib.Background == 0
    assert ffi.typeof(lib.panic_callback) == ffi.typeof(
        "void(*)(const unsigned char *, uintptr_t, const unsigned char *, uintptr_t, uintptr_t)")


def test_import_without_the_backend_fails_with_the_import_error():
    done = run_python(
        "import sys\n"
        "sys.modules['_cffi_backend'] = None\n"
        "try:\n"
        "    import culmo._culmo\n"
        "except ImportError as error:\n"
        "    print(type(error).__name__, error.name, 'culmo._culmo' in sys.modules)\n")
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["ModuleNotFoundError", "_cffi_backend", "False"]
