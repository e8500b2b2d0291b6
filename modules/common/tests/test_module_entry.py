"""The entry steps every extension module of ours shares, driven through a
probe module in a fresh interpreter each time."""

import os
import subprocess
import sys
import textwrap

import pytest

IMPORT_AND_REPORT = textwrap.dedent(
    """
    import sys
    try:
        import module_entry_probe
    except ImportError as error:
        cause = error.__cause__
        print("ImportError", repr(str(error)), type(cause).__name__ if cause else None,
              repr(str(cause)) if cause else None)
        print("in sys.modules:", "module_entry_probe" in sys.modules)
    else:
        print("imported", module_entry_probe.initialized, module_entry_probe.__name__)
    """
)


def import_probe(version=None, failure=None):
    env = dict(os.environ)
    env.pop("MODULE_ENTRY_PROBE_VERSION", None)
    env.pop("MODULE_ENTRY_PROBE_FAILURE", None)
    if version is not None:
        env["MODULE_ENTRY_PROBE_VERSION"] = version
    if failure is not None:
        env["MODULE_ENTRY_PROBE_FAILURE"] = failure
    done = subprocess.run([sys.executable, "-c", IMPORT_AND_REPORT], env=env,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


MISMATCH = ("Python version mismatch: module was compiled for Python 3.11, "
            "but the interpreter version is incompatible: {}.")


@pytest.mark.parametrize("version, accepted", [
    ("3.11.9 (main, Apr  2 2024) [GCC 12.2.0]", True),
    ("3.11.0", True),
    ("3.11", True),       # nothing after the minor version
    ("3.11+", True),      # a non-digit after it
    ("3.110", False),     # another minor version that starts the same
    ("3.12.1", False),
    ("3.1", False),
    ("2.11.3", False),
])
def test_version_check(version, accepted):
    lines = import_probe(version=version)
    if accepted:
        assert lines == ["imported True module_entry_probe"]
    else:
        assert lines == [f"ImportError {MISMATCH.format(version)!r} None None",
                         "in sys.modules: False"]


def test_interpreter_version_accepted_as_it_is():
    assert import_probe() == ["imported True module_entry_probe"]


def test_interpreter_error_in_init_becomes_chained_import_error():
    assert import_probe(failure="python") == [
        "ImportError 'initialization failed' ValueError 'probe: interpreter error'",
        "in sys.modules: False",
    ]


def test_cpp_exception_in_init_becomes_import_error_with_its_message():
    assert import_probe(failure="c++") == [
        "ImportError 'probe: C++ error' None None",
        "in sys.modules: False",
    ]
