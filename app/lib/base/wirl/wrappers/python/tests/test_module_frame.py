"""The module itself: its namespace, loading rules, exception classes, the
unavailable factory functions and what every extension type shares."""

import copy
import importlib.util
import pickle

import pytest

import wirl
from conftest import run_python

EXTENSION_TYPES = [wirl.Client, wirl.Server, wirl._RequestHandle, wirl._UnaryCompletion]


def test_namespace_holds_its_names_in_the_order_the_body_creates_them():
    names = [name for name in vars(wirl) if not name.startswith("__")]
    assert names == [
        "Client", "Server", "_RequestHandle", "_UnaryCompletion",
        "Future", "IntEnum", "threading", "deque", "SimpleQueue", "Empty",
        "dfc_transport_pair", "create_sync_engine_client_from_factory", "teardown_sync_engine_from_factory",
        "WIRL_ERROR_DOMAIN", "WIRL_ERROR_CODE_UNKNOWN",
        "TransportCancel", "ConnectionReset", "TransportError", "WirlQueue",
        "_cleanup_future_handle",
    ]
    import collections, concurrent.futures, enum, queue, threading

    assert wirl.Future is concurrent.futures.Future
    assert wirl.IntEnum is enum.IntEnum
    assert wirl.threading is threading
    assert wirl.deque is collections.deque
    assert (wirl.SimpleQueue, wirl.Empty) == (queue.SimpleQueue, queue.Empty)
    assert (wirl.WIRL_ERROR_DOMAIN, wirl.WIRL_ERROR_CODE_UNKNOWN) == ("wirl", 0)
    assert wirl.__doc__ is None


def test_loading_again_in_the_same_interpreter_gives_the_same_module():
    found = importlib.util.find_spec("wirl")
    assert importlib.util.module_from_spec(found) is wirl


def test_a_second_interpreter_is_refused():
    result = run_python(
        "import wirl, _xxsubinterpreters as interpreters\n"
        "other = interpreters.create()\n"
        "try:\n"
        "    interpreters.run_string(other, 'import wirl')\n"
        "except interpreters.RunFailedError as error:\n"
        "    print(error)\n"
    )
    assert result.returncode == 0, result.stderr
    assert "ImportError'>: Interpreter change detected - this module can only be loaded into one interpreter per process." in result.stdout


def test_running_the_body_on_a_second_module_object_is_refused():
    result = run_python(
        "import _imp, importlib.util\n"
        "found = importlib.util.find_spec('wirl')\n"
        "first, second = _imp.create_dynamic(found), _imp.create_dynamic(found)\n"
        "_imp.exec_dynamic(first)\n"
        "_imp.exec_dynamic(first)\n"
        "try:\n"
        "    _imp.exec_dynamic(second)\n"
        "except RuntimeError as error:\n"
        "    print(error)\n"
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "Module 'wirl' has already been imported. Re-initialisation is not supported."


@pytest.mark.parametrize("name", ["TransportCancel", "ConnectionReset", "TransportError"])
def test_exception_classes_derive_directly_from_exception(name):
    cls = getattr(wirl, name)
    assert cls.__bases__ == (Exception,)
    assert cls.__module__ == "wirl"
    assert cls.__doc__


def test_transport_error_keeps_its_fields_and_reads_them_when_shown():
    error = wirl.TransportError("wirl", 0, "")
    assert (error.domain, error.code, error.desc) == ("wirl", 0, "")
    assert str(error) == "(transport type: wirl, error code: 0, error message: )"
    error.desc = "changed"
    assert str(error) == "(transport type: wirl, error code: 0, error message: changed)"
    by_keyword = wirl.TransportError(desc="d", code=-5, domain="x")
    assert str(by_keyword) == "(transport type: x, error code: -5, error message: d)"


@pytest.mark.parametrize(
    "args, message",
    [
        ((b"wirl", 0, ""), "Argument 'domain' has incorrect type (expected str, got bytes)"),
        (("wirl", True, ""), "Argument 'code' has incorrect type (expected int, got bool)"),
        (("wirl", None, ""), "Argument 'code' has incorrect type (expected int, got NoneType)"),
        (("wirl", 0, None), "Argument 'desc' has incorrect type (expected str, got NoneType)"),
    ],
)
def test_transport_error_refuses_arguments_of_other_types(args, message):
    with pytest.raises(TypeError) as raised:
        wirl.TransportError(*args)
    assert str(raised.value) == message


def test_transport_error_takes_exactly_three_arguments():
    with pytest.raises(TypeError):
        wirl.TransportError("wirl", 0)
    with pytest.raises(TypeError):
        wirl.TransportError("wirl", 0, "", "extra")


@pytest.mark.parametrize("name", ["create_sync_engine_client_from_factory", "teardown_sync_engine_from_factory"])
def test_factory_functions_are_not_available(name):
    function = getattr(wirl, name)
    for argument in ["account", 7, None]:
        with pytest.raises(NotImplementedError) as raised:
            function(argument)
        assert str(raised.value).startswith(f"{name}() is not available on this platform (")
        assert "macOS" in str(raised.value)
    with pytest.raises(NotImplementedError):
        function(account_id="account")
    for wrong in [(), ("a", "b")]:
        with pytest.raises(TypeError):
            function(*wrong)


def test_factory_functions_say_why_in_their_docstrings():
    assert wirl.create_sync_engine_client_from_factory.__doc__.startswith("Not available on this platform.")
    assert "create_sync_engine_client_from_factory" in wirl.teardown_sync_engine_from_factory.__doc__


@pytest.mark.parametrize("cls", EXTENSION_TYPES)
def test_extension_types_cannot_be_pickled_or_copied(cls):
    instance = cls()
    for attempt in [lambda: pickle.dumps(instance), lambda: copy.copy(instance), lambda: instance.__setstate__(None)]:
        with pytest.raises(TypeError) as raised:
            attempt()
        assert str(raised.value) == "self._ptr cannot be converted to a Python object for pickling"


@pytest.mark.parametrize("cls", EXTENSION_TYPES)
def test_extension_types_ignore_constructor_arguments_and_may_be_subclassed(cls):
    cls(1, "two", three=3)
    subclass = type("Sub", (cls,), {"extra": 1})
    assert isinstance(subclass(), cls)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: wirl.Client().consume_raw_ptr(), "No underlying wirl client!"),
        (lambda: wirl.Client().unary("/x", b""), "No underlying wirl client!"),
        (lambda: wirl.Client().streaming("/x", b""), "No underlying wirl client!"),
        (lambda: wirl.Client().set_invalidation_handler(print), "No underlying wirl client!"),
        (lambda: wirl.Server().consume_raw_ptr(), "No underlying wirl server!"),
        (lambda: wirl.Server().register_unary(print), "No underlying wirl server!"),
        (lambda: wirl.Server().serve(), "No underlying wirl server!"),
        (lambda: type("Sub", (wirl.Client,), {})().unary("/x", b""), "No underlying wirl client!"),
    ],
)
def test_objects_without_a_handle_refuse_work_by_assertion(call, message):
    with pytest.raises(AssertionError) as raised:
        call()
    assert str(raised.value) == message


def test_objects_without_a_handle_do_nothing_where_that_is_harmless():
    assert wirl.Server().close() is None
    handle = wirl._RequestHandle()
    assert handle.abandon() is None
    assert handle.abandon() is None
    completion = wirl._UnaryCompletion()
    assert completion.success(b"x") is None
    assert completion.success(None) is None
    assert completion.fail(b"x") is None


def test_without_assertions_a_missing_handle_is_still_refused():
    result = run_python(
        "import wirl\n"
        "from concurrent.futures import Future\n"
        "assert False, 'assertions are on'\n"
        "wirl._cleanup_future_handle(Future())\n"
        "for call in (lambda: wirl.Client().unary('/x', b''), lambda: wirl.Server().serve()):\n"
        "    try:\n"
        "        call()\n"
        "    except RuntimeError as error:\n"
        "        print(error)\n",
        "-O",
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["No underlying wirl client!", "No underlying wirl server!"]


def test_dfc_transport_pair_takes_no_arguments():
    with pytest.raises(TypeError):
        wirl.dfc_transport_pair(1)


def test_the_module_keeps_working_when_its_names_are_deleted():
    result = run_python(
        "import gc, wirl\n"
        "for name in ('Client', 'Server', '_RequestHandle', '_UnaryCompletion'):\n"
        "    delattr(wirl, name)\n"
        "gc.collect()\n"
        "client, server = wirl.dfc_transport_pair()\n"
        "server.register_unary(lambda path, request: wirl.Future())\n"
        "server.serve()\n"
        "print(type(client.unary('/x', b'')._handle).__name__)\n"
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "_RequestHandle"
