"""CorvaneSyncEngine: creation and what it hands over, moving messages in and
out, the status rule, and the object's own rules (arguments, pickling,
subclasses, no object without a handle)."""

import copy
import pickle
import sys
import textwrap
import threading

import pytest

import corvane_python
import wirl
from conftest import CORE, Account, Context, faults, live_servers, make_engine, run_python, wait_until
from vantile.proto.corvane.sync_engine_pb2 import SyncEngineCreateArgs

Engine = corvane_python.CorvaneSyncEngine


# ---- creation and hand-over ----


def test_creation_hands_the_context_and_a_true_servers_handle_to_the_library():
    _, server = wirl.dfc_transport_pair()
    servers = live_servers()
    engine = Engine(SyncEngineCreateArgs(""), Account(), Context(0x5A17), server)
    assert CORE.vantile_core_test_last_create_context() == 0x5A17
    assert CORE.vantile_core_test_last_create_server() not in (None, 0)
    # The server object gave its handle away: it can neither serve nor free it.
    with pytest.raises(AssertionError, match="No underlying wirl server!"):
        server.serve()
    assert server.close() is None
    assert live_servers() == servers
    del engine
    assert live_servers() == servers - 1


class FalseServer:
    """False by the truth test; taking its handle would be a fault."""

    def __bool__(self):
        return False

    def consume_raw_ptr(self):
        raise AssertionError("a false server must not be consumed")


@pytest.mark.parametrize("server", [None, 0, FalseServer()], ids=["None", "zero", "false object"])
def test_a_false_server_gives_the_handle_zero_and_is_not_consumed(server):
    engine, _ = make_engine(server=server)
    assert CORE.vantile_core_test_last_create_server() is None
    del engine


def test_the_account_is_released_exactly_once_when_the_engine_goes():
    account = Account()
    before = sys.getrefcount(account)
    engine, _ = make_engine(account=account)
    assert sys.getrefcount(account) == before + 1
    del engine
    # Released on the engine's thread before destroying returned.
    assert sys.getrefcount(account) == before


def test_a_subclass_engine_works_and_keeps_its_own_attributes():
    class Tagged(Engine):
        pass

    engine, _ = make_engine(engine_type=Tagged)
    engine.tag = "mine"
    engine.send_event(b"sub")
    assert (engine.receive_event(), engine.tag) == (b"sub", "mine")
    assert type(engine).__mro__[1] is Engine
    assert Engine.__module__ + "." + Engine.__qualname__ == "corvane_python.CorvaneSyncEngine"


@pytest.mark.parametrize(
    "config, text",
    [("refuse:no such account", "no such account"), ("refuse:", "")],
    ids=["with text", "without text"],
)
def test_refused_creation_raises_the_library_text_and_still_hands_everything_over(config, text):
    _, server = wirl.dfc_transport_pair()
    account = Account()
    before, servers = sys.getrefcount(account), live_servers()
    with pytest.raises(corvane_python.SyncEngineError) as raised:
        Engine(SyncEngineCreateArgs(config), account, Context(), server)
    assert raised.value.args == (text,)
    assert sys.getrefcount(account) == before  # released by the library, once
    assert live_servers() == servers - 1
    assert server.close() is None


class Serializes:
    def __init__(self, value):
        self.value = value

    def SerializeToString(self):
        if isinstance(self.value, BaseException):
            raise self.value
        return self.value


class RawPtr:
    def __init__(self, value):
        self.value = value

    def raw_ptr(self):
        return self.value

    def consume_raw_ptr(self):
        return self.value


def test_a_refusal_text_that_is_not_utf8_raises_the_decoding_error_after_the_hand_over():
    account = Account()
    before = sys.getrefcount(account)
    with pytest.raises(UnicodeDecodeError) as raised:
        Engine(Serializes(b"refuse:ok \xff"), account, Context(), None)
    assert raised.value.object == b"ok \xff"
    assert sys.getrefcount(account) == before  # released by the library, once


class BadTruth:
    def __bool__(self):
        raise ZeroDivisionError("no truth")


class BytesSubclass(bytes):
    pass


FAILURES_BEFORE_HANDOVER = [
    # (create_args, culmo_context, wirl_server, error type, text)
    (Serializes(None), RawPtr(0), None, TypeError, "expected bytes, NoneType found"),
    (Serializes(bytearray(b"x")), RawPtr(0), None, TypeError, "expected bytes, bytearray found"),
    (Serializes(BytesSubclass(b"x")), RawPtr(0), None, TypeError, "expected bytes, BytesSubclass found"),
    (Serializes(KeyError("serializer")), RawPtr(0), None, KeyError, "'serializer'"),
    (Serializes(b""), RawPtr(-1), None, OverflowError, "can't convert negative value to size_t"),
    (Serializes(b""), RawPtr(1 << 64), None, OverflowError, ""),
    (Serializes(b""), RawPtr("1"), None, TypeError, ""),
    (Serializes(b""), RawPtr(0), BadTruth(), ZeroDivisionError, "no truth"),
    (Serializes(b""), RawPtr(0), RawPtr(-5), OverflowError, "can't convert negative value to size_t"),
]


@pytest.mark.parametrize("create_args, context, server, error, text", FAILURES_BEFORE_HANDOVER)
def test_failures_before_the_hand_over_leave_the_account_untouched(create_args, context, server, error, text):
    account = Account()
    before = sys.getrefcount(account)
    engines = CORE.vantile_core_test_live_count(b"engine")
    with pytest.raises(error) as raised:
        Engine(create_args, account, context, server)
    if text:
        assert str(raised.value) == text
    assert sys.getrefcount(account) == before
    assert CORE.vantile_core_test_live_count(b"engine") == engines


@pytest.mark.parametrize(
    "args, kwargs",
    [((1, 2, 3), {}), ((1, 2, 3, 4, 5), {}), ((), {"create_args": 1, "account": 2, "culmo_context": 3})],
)
def test_the_constructor_takes_exactly_four_arguments(args, kwargs):
    with pytest.raises(TypeError):
        Engine(*args, **kwargs)


def test_the_constructor_takes_its_arguments_by_keyword():
    engine = Engine(wirl_server=None, culmo_context=Context(), account=Account(), create_args=SyncEngineCreateArgs(""))
    engine.send_event(buf=b"k")
    assert engine.receive_event() == b"k"


# ---- messages in and out ----


class BytearraySubclass(bytearray):
    pass


@pytest.mark.parametrize(
    "message",
    [b"plain", bytearray(b"array"), BytesSubclass(b"sub"), BytearraySubclass(b"subarray"), b"nul\0inside"],
    ids=["bytes", "bytearray", "bytes subclass", "bytearray subclass", "inner NUL"],
)
def test_sent_messages_come_back_as_bytes(message):
    engine, _ = make_engine()
    assert engine.send_event(message) is None
    assert engine.receive_event_queue_len() == 1
    received = engine.receive_event()
    assert type(received) is bytes and received == bytes(message)
    assert engine.receive_event_queue_len() == 0


@pytest.mark.parametrize("message", ["text", memoryview(b"view"), None, 5])
def test_send_refuses_anything_but_bytes_and_bytearray(message):
    engine, _ = make_engine()
    calls = CORE.vantile_core_test_send_calls()
    with pytest.raises(TypeError, match="buf"):
        engine.send_event(message)
    assert CORE.vantile_core_test_send_calls() == calls


def test_an_empty_send_reaches_the_library_and_queues_nothing():
    engine, _ = make_engine()
    calls = CORE.vantile_core_test_send_calls()
    assert engine.send_event(b"") is None
    assert CORE.vantile_core_test_send_calls() == calls + 1
    assert engine.receive_event_queue_len() == 0


def test_receiving_from_an_empty_queue_raises_no_events_remain():
    engine, _ = make_engine()
    engine.send_event(b"one")
    engine.send_event(b"two")
    assert [engine.receive_event(), engine.receive_event()] == [b"one", b"two"]
    with pytest.raises(corvane_python.SyncEngineError) as raised:
        engine.receive_event()
    assert raised.value.args == ("No events remain!",)


def test_library_statuses_become_exceptions():
    engine, _ = make_engine()
    with pytest.raises(corvane_python.SyncEngineError) as raised:
        engine.send_event(b"\0bad")
    assert raised.value.args == (22,)
    engine.send_event(b"queued")
    assert engine.stop() is None
    with pytest.raises(corvane_python.SyncEngineStoppedError) as stopped:
        engine.send_event(b"late")
    assert stopped.value.args == ()
    # A stopped engine still hands out what it holds, then says it stopped.
    assert engine.receive_event() == b"queued"
    with pytest.raises(corvane_python.SyncEngineStoppedError):
        engine.receive_event()


def test_the_status_rule_reads_the_module_constants_at_each_call(monkeypatch):
    engine, _ = make_engine()
    monkeypatch.setattr(corvane_python, "ESUCCESS", 22)
    monkeypatch.setattr(corvane_python, "EENGINESTOPPED", 0)
    assert engine.send_event(b"\0refused") is None  # 22 now counts as success
    with pytest.raises(corvane_python.SyncEngineStoppedError):
        engine.send_event(b"accepted")  # 0 now counts as stopped
    # The library handed out the queued answer with its 0; the buffer goes
    # back even though the call raises (checked by the ledger after the test).
    with pytest.raises(corvane_python.SyncEngineStoppedError):
        engine.receive_event()
    monkeypatch.setattr(corvane_python, "EENGINESTOPPED", 19)
    monkeypatch.setattr(corvane_python, "SyncEngineError", LookupError)
    with pytest.raises(LookupError) as raised:
        engine.send_event(b"accepted")
    assert raised.value.args == (0,)


@pytest.fixture
def data_left_behind_on_failure():
    """The library leaves bytes of its own in the out-values of a failed
    receive; giving them back would be a fault in its ledger."""
    CORE.vantile_core_test_leave_data_on_failure(1)
    yield
    CORE.vantile_core_test_leave_data_on_failure(0)


@pytest.mark.parametrize(
    "constants, error, args",
    [
        ({}, corvane_python.SyncEngineStoppedError, ()),
        # The status rule counts the library's 19 as success: still no data.
        ({"ESUCCESS": 19}, corvane_python.SyncEngineError, ("No events remain!",)),
    ],
    ids=["status rule as built", "failure status counted as success"],
)
def test_a_failed_receive_neither_reads_nor_gives_back_what_the_library_left(
        data_left_behind_on_failure, monkeypatch, constants, error, args):
    engine, _ = make_engine()
    engine.stop()
    for name, value in constants.items():
        monkeypatch.setattr(corvane_python, name, value)
    with pytest.raises(error) as raised:
        engine.receive_event()
    assert raised.value.args == args
    assert faults(CORE) == []


def test_methods_without_parameters_refuse_arguments():
    engine, _ = make_engine()
    for method in (engine.receive_event, engine.receive_event_queue_len, engine.stop):
        with pytest.raises(TypeError):
            method(1)
    with pytest.raises(TypeError):
        engine.send_event()


def test_docstrings():
    assert Engine.send_event.__doc__ == "Sends a serialized proto message into Corvane"
    assert Engine.receive_event.__doc__ == "Get a proto message from the corvane extension"
    assert Engine.stop.__doc__ == "Pipe stop message through to corvane"


def test_pickling_an_engine_is_refused_on_both_hooks():
    engine, _ = make_engine()
    text = "no default __reduce__ due to non-trivial __cinit__"
    for attempt in (lambda: pickle.dumps(engine), lambda: copy.copy(engine), engine.__reduce__,
                    lambda: engine.__setstate__({})):
        with pytest.raises(TypeError) as raised:
            attempt()
        assert str(raised.value) == text


# ---- threads ----


def test_a_bytearray_cannot_be_resized_while_the_library_reads_it():
    engine, _ = make_engine()
    message = bytearray(b"hold:" + b"x" * 64)
    original = bytes(message)
    outcome = []
    calls = CORE.vantile_core_test_send_calls()
    sender = threading.Thread(target=lambda: outcome.append(engine.send_event(message)))
    sender.start()
    # The "hold:" message keeps the send inside the library until a receive.
    wait_until(lambda: CORE.vantile_core_test_send_calls() > calls, what="the send to reach the library")
    with pytest.raises(BufferError):
        message.extend(b"more")
    with pytest.raises(BufferError):
        del message[:]
    received = None
    while received is None:
        try:
            received = engine.receive_event()
        except corvane_python.SyncEngineError:
            pass
    sender.join(10)
    assert outcome == [None]
    assert received == original
    message.extend(b"!")  # free again once the call is over


def test_two_threads_use_one_engine_at_once_without_deadlock():
    engine, _ = make_engine()
    count = 2000
    received = []

    def send_all():
        engine.send_event(b"hold:first")  # waits in the library for the receiver
        for i in range(count):
            engine.send_event(b"m%d" % i)

    def receive_all():
        while len(received) < count + 1:
            try:
                received.append(engine.receive_event())
            except corvane_python.SyncEngineError:
                engine.receive_event_queue_len()

    threads = [threading.Thread(target=send_all), threading.Thread(target=receive_all)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(30)
    assert not any(thread.is_alive() for thread in threads), "deadlock"
    assert received == [b"hold:first"] + [b"m%d" % i for i in range(count)]


# ---- no object without a handle ----

NEVER_HALF_BUILT = textwrap.dedent(
    """
    import ctypes, gc, pathlib, threading
    import corvane_python
    from vantile.proto.corvane.sync_engine_pb2 import SyncEngineCreateArgs

    lib = pathlib.Path(corvane_python.__file__).resolve().parent.parent / "lib" / "libvantile_core.so"
    CORE = ctypes.CDLL(str(lib))
    CORE.vantile_core_test_last_engine.restype = ctypes.c_void_p

    class Context:
        def __init__(self, fails=False):
            self.fails = fails

        def raw_ptr(self):
            if self.fails:
                raise KeyError("no context")
            return 0

    finalized = []

    class Engine(corvane_python.CorvaneSyncEngine):
        def __del__(self):
            # Runs on every object of the type that ever existed.
            finalized.append((self.receive_event_queue_len(), self.stop()))

    for create_args, context in [(SyncEngineCreateArgs("refuse:no"), Context()), (None, Context()),
                                 (SyncEngineCreateArgs(""), Context(fails=True))]:
        try:
            Engine(create_args, object(), context, None)
        except Exception as error:
            print(type(error).__name__)
    print("finalized", finalized)

    # While the library creates an engine, no object of the type exists yet.
    made = []
    creator = threading.Thread(target=lambda: made.append(Engine(SyncEngineCreateArgs("slow:"), object(), Context(), None)))
    before = CORE.vantile_core_test_last_engine()
    creator.start()
    scans = seen = 0
    while True:
        found = sum(1 for o in gc.get_objects() if type(o) is Engine)
        if CORE.vantile_core_test_last_engine() != before:
            break  # the library has made its engine: an object may exist now
        scans += 1
        seen += found
    creator.join()
    print("scans during creation", scans > 0, "objects seen", seen)
    made[0].send_event(b"ok")
    print(made[0].receive_event())
    """
)


@pytest.mark.parametrize("flags", [(), ("-O",)], ids=["assertions on", "-O"])
def test_a_failed_or_unfinished_creation_leaves_no_object_behind(flags):
    result = run_python(NEVER_HALF_BUILT, *flags)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "SyncEngineError", "AttributeError", "KeyError", "finalized []",
        "scans during creation True objects seen 0", "b'ok'",
    ]
