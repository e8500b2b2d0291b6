"""Unary requests through an in-process pair: the client's future, the
server's handler path and the failures that travel between them."""

import ctypes
import gc
import sys
import threading
import weakref
from concurrent.futures import Future, InvalidStateError

import pytest

import wirl
from conftest import LIB, Binding, Buffer, ErrorInfo, ReleaseFn, UnaryHandlerFn, counts, done_future, wait_until


def transport_error_of(future):
    error = future.exception(timeout=5)
    assert isinstance(error, wirl.TransportError), error
    return error.domain, error.code, error.desc


def test_round_trip_reaches_the_handler_on_a_library_thread(pair, answer_timing):
    client, server = pair
    seen = []

    def handler(path, request):
        seen.append((path, request, threading.get_ident()))
        return done_future(request[::-1])

    server.register_unary(handler)
    server.serve()
    future = client.unary("/echo/ü", b"abc")
    assert isinstance(future, Future)
    assert future.result(timeout=5) == b"cba"
    assert seen[0][:2] == ("/echo/ü", b"abc")
    assert seen[0][2] != threading.get_ident()
    assert client.unary("", b"").result(timeout=5) == b""
    assert seen[1][:2] == ("", b"")


def test_calls_made_before_serve_wait_for_it(pair):
    client, server = pair
    server.register_unary(lambda path, request: done_future(b"served"))
    future = client.unary("/x", b"")
    assert not future.done()
    server.serve()
    assert future.result(timeout=5) == b"served"


def never_answering(kept):
    """A handler whose futures are kept in `kept` and never answered by it."""

    def handler(path, request):
        future = Future()
        kept.append(future)
        return future

    return handler


@pytest.fixture
def waiting_pair(pair):
    """A serving pair whose handler keeps every call's future, unanswered."""
    client, server = pair
    kept = []
    server.register_unary(never_answering(kept))
    server.serve()
    yield client, server, kept
    kept.clear()  # gives the held calls back


def call_held_by_handler(client, kept):
    """A unary call that the handler of waiting_pair holds; its future."""
    held = len(kept)
    future = client.unary("/held", b"")
    wait_until(lambda: len(kept) > held, what="the handler")
    return future


def test_answer_may_come_later_from_another_thread(waiting_pair, answer_timing):
    client, _, pending = waiting_pair
    future = call_held_by_handler(client, pending)
    assert not future.done()
    threading.Thread(target=pending[0].set_result, args=(b"from a thread",)).start()
    assert future.result(timeout=5) == b"from a thread"


def raise_value_error(path, request):
    raise ValueError("x")


def resolve_to_none(path, request):
    return done_future(None)


def resolve_to_text(path, request):
    return done_future("text")


def resolve_to_exception(path, request):
    future = Future()
    future.set_exception(KeyError("gone"))
    return future


def return_no_future(path, request):
    return object()


@pytest.mark.parametrize(
    "handler, desc",
    [
        (raise_value_error, "ValueError('x')"),
        (resolve_to_none, "TypeError('expected bytes, NoneType found')"),
        (resolve_to_text, "TypeError(\"Argument 'result' has incorrect type (expected bytes, got str)\")"),
        (resolve_to_exception, "KeyError('gone')"),
        (return_no_future, "AttributeError(\"'object' object has no attribute 'add_done_callback'\")"),
    ],
)
def test_handler_failures_reach_the_client_as_transport_errors(pair, answer_timing, handler, desc):
    client, server = pair
    server.register_unary(handler)
    server.serve()
    assert transport_error_of(client.unary("/x", b"")) == ("wirl", 0, desc)


def test_failure_reads_the_module_constants_at_each_call(pair, monkeypatch):
    client, server = pair
    server.register_unary(raise_value_error)
    server.serve()
    monkeypatch.setattr(wirl, "WIRL_ERROR_DOMAIN", "elsewhere")
    monkeypatch.setattr(wirl, "WIRL_ERROR_CODE_UNKNOWN", -(2**63))
    assert transport_error_of(client.unary("/x", b"")) == ("elsewhere", -(2**63), "ValueError('x')")


def test_a_constant_of_the_wrong_kind_leaves_the_call_to_be_abandoned(pair, monkeypatch, unraisable):
    client, server = pair
    server.register_unary(raise_value_error)
    server.serve()
    monkeypatch.setattr(wirl, "WIRL_ERROR_DOMAIN", 5)
    future = client.unary("/x", b"")
    assert isinstance(future.exception(timeout=5), wirl.TransportCancel)
    assert unraisable == [("wirl._unary_handler", AttributeError, "'int' object has no attribute 'encode'")]


def test_cancelled_handler_future_abandons_the_call_once_it_is_gone(waiting_pair, answer_timing):
    client, _, handler_futures = waiting_pair
    future = call_held_by_handler(client, handler_futures)
    handler_futures[0].cancel()
    assert not future.done()  # the completion lives on in the future's callbacks
    handler_futures.clear()
    error = future.exception(timeout=5)
    assert isinstance(error, wirl.TransportCancel)
    assert not future.cancelled()
    with pytest.raises(wirl.TransportCancel):
        future.result()


def test_handler_raising_a_base_exception_is_reported_and_the_call_abandoned(pair, unraisable):
    class Stop(BaseException):
        pass

    def handler(path, request):
        raise Stop("stop")

    client, server = pair
    server.register_unary(handler)
    server.serve()
    assert isinstance(client.unary("/x", b"").exception(timeout=5), wirl.TransportCancel)
    assert unraisable == [("wirl._unary_handler", Stop, "stop")]


def test_success_answers_once(pair):
    client, server = pair
    completions = []

    def handler(path, request):
        future = Future()
        future.add_done_callback(lambda f: None)
        completions.append(future)
        return future

    server.register_unary(handler)
    server.serve()
    future = client.unary("/x", b"")
    wait_until(lambda: completions, what="the handler")
    completions[0].set_result(b"first")
    assert future.result(timeout=5) == b"first"
    # The completion is the bound self of the done-callback that answered.
    completion = completions[0]._done_callbacks[-1].__self__
    assert isinstance(completion, wirl._UnaryCompletion)
    assert completion.success(b"second") is None
    assert completion.fail(b"third") is None
    for call in [lambda: completion.success(bytearray(b"x")), lambda: completion.fail("x")]:
        with pytest.raises(TypeError, match="Argument 'result' has incorrect type"):
            call()


@pytest.mark.parametrize(
    "path, request_, error, message",
    [
        (None, b"", AttributeError, "'NoneType' object has no attribute 'encode'"),
        ("/x", None, TypeError, "expected bytes, NoneType found"),
        (b"/x", b"", TypeError, "Argument 'path' has incorrect type (expected str, got bytes)"),
        ("/x", bytearray(), TypeError, "Argument 'request' has incorrect type (expected bytes, got bytearray)"),
        ("\ud800", b"", UnicodeEncodeError, None),
    ],
)
def test_request_arguments_are_checked(echo_pair, path, request_, error, message):
    client, _ = echo_pair
    for method in (client.unary, client.streaming):
        with pytest.raises(error) as raised:
            method(path, request_)
        if message:
            assert str(raised.value) == message


def test_argument_types_are_checked_before_the_handle():
    with pytest.raises(TypeError, match="Argument 'path'"):
        wirl.Client().unary(b"/x", b"")


def test_request_methods_take_keywords(echo_pair):
    client, _ = echo_pair
    assert client.unary(request=b"r", path="/k").result(timeout=5) == b"/k|r"


def test_module_names_are_looked_up_at_each_request(echo_pair, monkeypatch):
    client, _ = echo_pair

    class MyFuture(Future):
        pass

    cleaned = []

    def cleanup(future):
        cleaned.append(future)

    monkeypatch.setattr(wirl, "Future", MyFuture)
    monkeypatch.setattr(wirl, "_cleanup_future_handle", cleanup)
    future = client.unary("/x", b"")
    assert type(future) is MyFuture
    assert future.result(timeout=5) == b"/x|"
    wait_until(lambda: cleaned == [future], what="the done-callback")


def test_done_future_gives_its_request_handle_back(echo_pair, answer_timing):
    client, _ = echo_pair
    future = client.unary("/x", b"")
    future.result(timeout=5)
    handle = future._handle
    assert isinstance(handle, wirl._RequestHandle)
    wait_until(lambda: counts().calls == 0, what="the request handle to be given back")


def test_cleanup_future_handle_rules():
    with pytest.raises(AssertionError):
        wirl._cleanup_future_handle(Future())
    assert wirl._cleanup_future_handle(future=done_future(b"")) is None  # no _handle

    class Handle:
        abandoned = 0

        def abandon(self):
            Handle.abandoned += 1

    future = done_future(b"")
    future._handle = Handle()
    wirl._cleanup_future_handle(future)
    assert Handle.abandoned == 1

    class Broken(Future):
        @property
        def _handle(self):
            raise RuntimeError("lookup failed")

    broken = Broken()
    broken.set_result(b"")
    assert wirl._cleanup_future_handle(broken) is None


def test_cancelling_a_pending_future_abandons_the_request(waiting_pair, unraisable):
    client, _, kept = waiting_pair
    future = call_held_by_handler(client, kept)
    assert future.cancel()
    wait_until(lambda: unraisable, what="the late cancel")
    assert unraisable == [("wirl._unary_cancel", InvalidStateError, f"CANCELLED: {future!r}")]
    wait_until(lambda: sys.getrefcount(future) == 2, what="the context reference to be dropped")


def test_futures_and_handlers_are_not_kept_after_the_calls(pair, answer_timing):
    client, server = pair

    def handler(path, request):
        return done_future(b"ok")

    handler_refs = sys.getrefcount(handler)
    server.register_unary(handler)
    server.serve()
    futures = [client.unary("/x", b"") for _ in range(20)]
    for future in futures:
        assert future.result(timeout=5) == b"ok"
        wait_until(lambda: sys.getrefcount(future) == 3, what="the context reference to be dropped")
    watched = weakref.ref(futures[0])
    del futures, future
    gc.collect()
    assert watched() is None
    server.close()
    assert sys.getrefcount(handler) == handler_refs


def test_closed_server_cancels_calls(waiting_pair, answer_timing):
    client, server, kept = waiting_pair
    pending = call_held_by_handler(client, kept)
    server.close()
    assert isinstance(pending.exception(timeout=5), wirl.TransportCancel)
    assert isinstance(client.unary("/y", b"").exception(timeout=5), wirl.TransportCancel)


def test_calls_without_a_handler_fail(pair):
    client, server = pair
    server.serve()
    assert transport_error_of(client.unary("/x", b"")) == ("wirl", 12, "no unary handler is registered")


# ---- error info as the library hands it over, through a server driven by ctypes ----


class RawServer:
    """The server handle of a pair, taken out with consume_raw_ptr() and
    answered by a ctypes handler that fails every call with `info`."""

    def __init__(self, server, info: ErrorInfo):
        self.handle = server.consume_raw_ptr()
        self.info = info
        self.handler = UnaryHandlerFn(self._on_call)
        self.release = ReleaseFn(lambda context: None)
        binding = Binding(None, self.handler, self.release)
        LIB.wirl_server_register_unary_handler(self.handle, ctypes.byref(binding))
        LIB.wirl_server_serve(self.handle)

    def _on_call(self, context, path, request, unary_handle):
        LIB.wirl_server_unary_handle_fail(unary_handle, ctypes.byref(self.info))

    def free(self):
        LIB.wirl_server_free(self.handle)


@pytest.mark.parametrize(
    "info, expected",
    [
        (ErrorInfo(b"dom!", -1, -7, b"description", 4), ("dom", -7, "desc")),
        (ErrorInfo(b"dom", 0, 2**63 - 1, b"abc", -1), ("", 2**63 - 1, "ab")),
        (ErrorInfo(b"d", -5, 0, b"\xc3\xbc!", -1), ("", 0, "ü")),
    ],
)
def test_error_info_texts_follow_the_length_rule(pair, info, expected):
    client, server = pair
    raw = RawServer(server, info)
    try:
        assert transport_error_of(client.unary("/x", b"")) == expected
    finally:
        raw.free()


def test_undecodable_error_text_is_reported_and_the_future_let_go(pair, unraisable, answer_timing):
    client, server = pair
    raw = RawServer(server, ErrorInfo(b"wirl", 4, 0, b"\xff", 1))
    try:
        future = client.unary("/x", b"")
        wait_until(lambda: unraisable, what="the report")
        assert unraisable[0][:2] == ("wirl._unary_error", UnicodeDecodeError)
        assert not future.done()
        wait_until(lambda: sys.getrefcount(future) == 2, what="the context reference to be dropped")
    finally:
        raw.free()


def test_transport_error_is_looked_up_when_an_error_arrives(pair, monkeypatch, unraisable):
    client, server = pair
    server.register_unary(raise_value_error)
    server.serve()

    class Other(Exception):
        def __init__(self, domain, code, desc):
            super().__init__(domain, code, desc)

    monkeypatch.setattr(wirl, "TransportError", Other)
    assert client.unary("/x", b"").exception(timeout=5).args == ("wirl", 0, "ValueError('x')")
    monkeypatch.setattr(wirl, "TransportError", None)
    future = client.unary("/x", b"")
    wait_until(lambda: unraisable, what="the report")
    assert unraisable[0][:2] == ("wirl._unary_error", TypeError)
    assert not future.done()
