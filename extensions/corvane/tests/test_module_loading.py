"""Loading corvane_python: its namespace in order, the client's seven names
imported as from-imports, and the refusals of a second load."""

import shutil
import textwrap

import pytest

import corvane_python
from conftest import FIXTURES, run_python
from vantile.components.desktop_components import DesktopComponent
from vantile.exception.reporting import report_exception
from vantile.exception.severity import Severity
from vantile.proto.logging_events.logging_events_pb2 import LogEvent
from vantile.sync_engine_boundary.exceptions import SyncEngineStoppedError


def test_namespace_is_built_in_order_with_the_client_names_and_constants():
    names = [name for name in vars(corvane_python) if not name.startswith("__")]
    assert names == [
        "CorvaneSyncEngine",
        "FpDfc",
        "DesktopComponent",
        "report_exception",
        "Severity",
        "LogEvent",
        "SyncEngineCreateArgs",
        "report_corvane_event",
        "SyncEngineStoppedError",
        "ESUCCESS",
        "EENGINESTOPPED",
        "ESENDFAILED",
        "EBADARGUMENT",
        "SyncEngineError",
    ]
    assert (corvane_python.DesktopComponent, corvane_python.report_exception) == (DesktopComponent, report_exception)
    assert (corvane_python.Severity, corvane_python.LogEvent) == (Severity, LogEvent)
    assert corvane_python.SyncEngineStoppedError is SyncEngineStoppedError
    constants = [getattr(corvane_python, n) for n in ("ESUCCESS", "EENGINESTOPPED", "ESENDFAILED", "EBADARGUMENT")]
    assert constants == [0, 19, 121, 22]


def test_sync_engine_error_is_a_plain_exception_of_the_module():
    error = corvane_python.SyncEngineError
    assert error.__mro__[1:] == (Exception, BaseException, object)
    assert error.__module__ == "corvane_python"
    assert error.__qualname__ == "SyncEngineError"
    assert corvane_python.CorvaneSyncEngine.__module__ == "corvane_python"
    assert corvane_python.FpDfc.__qualname__ == "FpDfc"


def client_tree(tmp_path, relative, text):
    """A copy of the client's packages with one module rewritten."""
    tree = tmp_path / "client"
    shutil.copytree(FIXTURES, tree)
    target = tree / relative
    if text is None:
        target.unlink()
    else:
        target.write_text(textwrap.dedent(text))
    return tree


IMPORT_FAILURES = [
    # (module rewritten, its new text (None: removed), expected type, expected text)
    pytest.param(
        "vantile/proto/corvane/sync_engine_pb2.py", None,
        "ModuleNotFoundError", "No module named 'vantile.proto.corvane.sync_engine_pb2'", id="missing module"),
    pytest.param(
        "vantile/exception/severity.py", "Level = 1\n",
        "ImportError", "cannot import name 'Severity' from 'vantile.exception.severity' (", id="missing name"),
    pytest.param(
        "vantile/sync_engine_boundary/exceptions.py", "raise LookupError('client broke')\n",
        "LookupError", "client broke", id="raising module"),
]


@pytest.mark.parametrize("relative, text, error_type, message", IMPORT_FAILURES)
def test_a_failing_client_import_fails_the_module_import_with_that_exception(tmp_path, relative, text, error_type, message):
    tree = client_tree(tmp_path, relative, text)
    result = run_python(
        textwrap.dedent(
            """
            import sys
            try:
                import corvane_python
            except BaseException as error:
                print(type(error).__name__)
                print(error)
                print("corvane_python" in sys.modules)
            """
        ),
        pythonpath=[tree],
    )
    assert result.returncode == 0, result.stderr
    kind, text_line, still_loaded = result.stdout.splitlines()
    assert kind == error_type
    assert text_line.startswith(message)
    assert still_loaded == "False"


def test_a_circular_import_is_named_as_the_interpreter_names_it(tmp_path):
    # The client's module imports corvane_python before it defines the name
    # that corvane_python takes from it.
    tree = client_tree(tmp_path, "vantile/sync_engine/corvane/thin_client/logging.py", """
        import corvane_python

        def report_corvane_event(event, obj):
            pass
        """)
    result = run_python(
        textwrap.dedent(
            """
            try:
                import vantile.sync_engine.corvane.thin_client.logging
            except ImportError as error:
                print(error, error.name, sep="|")
            """
        ),
        pythonpath=[tree],
    )
    assert result.returncode == 0, result.stderr
    text, name = result.stdout.strip().split("|")
    assert text.startswith(
        "cannot import name 'report_corvane_event' from partially initialized module "
        "'vantile.sync_engine.corvane.thin_client.logging' (most likely due to a circular import) ("
    )
    assert name == "vantile.sync_engine.corvane.thin_client.logging"


def test_a_name_found_only_in_sys_modules_is_bound_with_one_reference(tmp_path):
    # As `from package import name` does for a submodule that is not (yet)
    # an attribute of its package; the module must hold exactly one reference.
    tree = client_tree(tmp_path, "vantile/exception/severity.py", """
        import sys, types
        sys.modules[__name__ + ".Severity"] = types.ModuleType(__name__ + ".Severity")
        """)
    result = run_python(
        textwrap.dedent(
            """
            import sys
            import corvane_python
            name = "vantile.exception.severity.Severity"
            severity = sys.modules[name]
            from vantile.exception.severity import Severity
            print(corvane_python.Severity is severity is Severity)
            del Severity, corvane_python.Severity, sys.modules[name]
            print(sys.getrefcount(severity))
            """
        ),
        pythonpath=[tree],
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["True", "2"]


def test_the_types_get_their_methods_after_the_client_imports(tmp_path):
    # The last client module looks at the module being loaded.
    tree = client_tree(tmp_path, "vantile/sync_engine_boundary/exceptions.py", """
        import sys
        loading = sys.modules["corvane_python"]
        SEEN = [hasattr(loading.CorvaneSyncEngine, "send_event"), hasattr(loading.FpDfc, "poll_fp_dfc")]

        class SyncEngineStoppedError(Exception):
            pass
        """)
    result = run_python(
        textwrap.dedent(
            """
            import corvane_python
            from vantile.sync_engine_boundary.exceptions import SEEN
            print(SEEN)
            print([hasattr(corvane_python.CorvaneSyncEngine, name)
                   for name in ("send_event", "receive_event", "receive_event_queue_len", "stop")])
            print(corvane_python.FpDfc.poll_fp_dfc.__qualname__, corvane_python.FpDfc().poll_fp_dfc.__qualname__)
            """
        ),
        pythonpath=[tree],
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["[False, False]", "[True, True, True, True]", "FpDfc.poll_fp_dfc FpDfc.poll_fp_dfc"]


def test_a_failed_load_can_be_retried_once_the_client_is_mended(tmp_path):
    tree = client_tree(tmp_path, "vantile/exception/severity.py", """
        import sys
        if getattr(sys, "break_client", False):
            raise RuntimeError("not yet")
        class Severity:
            CRITICAL = "critical"
        """)
    result = run_python(
        textwrap.dedent(
            """
            import sys
            sys.break_client = True
            try:
                import corvane_python
            except RuntimeError as error:
                print(error)
            sys.break_client = False
            import corvane_python
            print(corvane_python.Severity.CRITICAL, corvane_python.ESUCCESS)
            """
        ),
        pythonpath=[tree],
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["not yet", "critical 0"]


def test_a_second_import_gives_the_same_module_without_running_its_body_again():
    result = run_python(
        textwrap.dedent(
            """
            import sys
            import corvane_python as first
            first.ESUCCESS = 7
            del sys.modules["corvane_python"]
            import corvane_python as second
            print(second is first, second.ESUCCESS)
            """
        )
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "7"]


def test_a_second_interpreter_is_refused():
    result = run_python(
        textwrap.dedent(
            """
            import _xxsubinterpreters as interpreters
            import corvane_python
            interpreter = interpreters.create()
            try:
                interpreters.run_string(interpreter, "import corvane_python")
            except Exception as error:
                print(error)
            """
        )
    )
    assert result.returncode == 0, result.stderr
    assert "ImportError" in result.stdout
    assert "one interpreter per process" in result.stdout
