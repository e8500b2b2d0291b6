"""Engine threads calling back for their whole life: the thread state each
keeps between callbacks, and an interpreter that exits while they still call
back, with engines dropped before exit or left for the exit to destroy, and
exit hooks of the client that still get events and releases."""

import textwrap
import threading

import pytest

import corvane_python
from conftest import emit, make_engine, run_python


def test_an_engine_thread_keeps_its_thread_state_between_callbacks(monkeypatch):
    engine, handle = make_engine()
    local = threading.local()
    seen = []

    def report_corvane_event(event, obj):
        local.calls = getattr(local, "calls", 0) + 1
        seen.append((threading.get_ident(), local.calls))

    monkeypatch.setattr(corvane_python, "report_corvane_event", report_corvane_event)
    for _ in range(3):
        emit(handle, [b"I:x"])
    assert [calls for _, calls in seen] == [1, 2, 3]
    assert len({ident for ident, _ in seen}) == 1
    del engine


PRELUDE = textwrap.dedent(
    """
    import ctypes, pathlib, sys, time
    import corvane_python
    from vantile.proto.corvane.sync_engine_pb2 import SyncEngineCreateArgs

    lib = pathlib.Path(corvane_python.__file__).resolve().parent.parent / "lib" / "libvantile_core.so"
    CORE = ctypes.CDLL(str(lib))
    CORE.vantile_core_test_last_engine.restype = ctypes.c_void_p
    CORE.vantile_core_test_start_chatter.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint64, ctypes.c_uint32]
    CORE.vantile_core_test_engine_threads.restype = ctypes.c_uint64

    class Context:
        def raw_ptr(self):
            return 0

    class Account:
        pass

    calls = []

    def chattering_engine(account, handler_sleep):
        def report_corvane_event(event, obj):
            calls.append(event.message)
            time.sleep(handler_sleep)
        corvane_python.report_corvane_event = report_corvane_event
        engine = corvane_python.CorvaneSyncEngine(SyncEngineCreateArgs(""), account, Context(), None)
        assert CORE.vantile_core_test_start_chatter(CORE.vantile_core_test_last_engine(), b"I:tick", 6, 100) == 0
        while len(calls) < 20:
            time.sleep(0.001)
        return engine
    """
)


def test_engines_dropped_before_exit_end_their_threads_and_give_the_account_back():
    result = run_python(
        PRELUDE
        + textwrap.dedent(
            """
            account = Account()
            before = sys.getrefcount(account)
            engines = [chattering_engine(account, 0) for _ in range(3)]
            print(sys.getrefcount(account) - before, CORE.vantile_core_test_engine_threads())
            del engines
            print(sys.getrefcount(account) - before, CORE.vantile_core_test_engine_threads())
            """
        )
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["3 3", "0 0"]
    assert result.stderr == ""


@pytest.mark.parametrize("handler_sleep", [0, 0.05], ids=["quick callbacks", "a callback under way at exit"])
@pytest.mark.parametrize("ending", ["left alive", "daemon thread drops it"])
def test_the_interpreter_exits_cleanly_while_an_engine_thread_still_calls_back(handler_sleep, ending):
    drop = ending == "daemon thread drops it"
    script = PRELUDE + textwrap.dedent(
        f"""
        import threading
        engine = chattering_engine(Account(), {handler_sleep})
        if {drop}:
            # Destroys the engine while the interpreter is on its way out.
            holder = [engine]
            del engine
            threading.Thread(target=lambda: (time.sleep(0.01), holder.clear()), daemon=True).start()
        print("exiting after", len(calls) >= 20)
        """
    )
    for _ in range(3):  # the exit races the engine's thread; try it a few times
        result = run_python(script)
        assert result.returncode == 0, result.stderr
        assert result.stdout.strip() == "exiting after True"
        assert "Fatal Python error" not in result.stderr
        assert result.stderr == ""


def test_exit_hooks_registered_before_the_import_still_get_events_and_releases():
    script = textwrap.dedent(
        """
        import atexit

        def client_exit_hook():
            # Registered before the module, so it runs after the module's own.
            CORE.vantile_core_test_emit_log_events(handle, events, lengths, objects, 1)
            print("delivered", calls)
            engines.clear()
            print("account released", released)

        atexit.register(client_exit_hook)
        """
    ) + PRELUDE + textwrap.dedent(
        """
        CORE.vantile_core_test_emit_log_events.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                                           ctypes.c_void_p, ctypes.c_uint64]
        corvane_python.report_corvane_event = lambda event, obj: calls.append(event.message)
        released = []

        class ReleasedAccount:
            def __del__(self):
                released.append(True)

        engines = [corvane_python.CorvaneSyncEngine(SyncEngineCreateArgs(""), ReleasedAccount(), Context(), None)]
        handle = CORE.vantile_core_test_last_engine()
        events = (ctypes.c_char_p * 1)(b"I:at exit")
        lengths = (ctypes.c_uint64 * 1)(9)
        objects = (ctypes.c_void_p * 1)(None)
        """
    )
    result = run_python(script)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["delivered ['at exit']", "account released [True]"]
    assert result.stderr == ""


def test_a_handler_may_drop_the_last_reference_to_its_engine(monkeypatch):
    account_gone = threading.Event()

    class Account:
        def __del__(self):
            account_gone.set()

    holder = list(make_engine(account=Account()))
    handle = holder[1]
    # The engine dies on its own thread, inside the callback.
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: holder.clear())
    emit(handle, [b"I:last words"])
    assert account_gone.wait(5), "the engine's thread never gave the account back"
