"""c_report_event: the engine's log events reach report_corvane_event from the
engine's own thread; a failed event goes to report_exception while it is the
exception being handled, and what escapes that is reported as unraisable."""

import pickle
import sys
import threading

import pytest

import corvane_python
from conftest import emit, make_engine
from vantile.components.desktop_components import DesktopComponent
from vantile.exception.severity import Severity
from vantile.proto.logging_events.logging_events_pb2 import DecodeError, LogEvent


@pytest.fixture
def engine():
    """[engine, handle]; emptied at teardown, since pytest keeps fixture
    values until every teardown (the leak check's included) has run."""
    made = list(make_engine())
    yield made
    made.clear()


@pytest.fixture
def journal(monkeypatch):
    """One list of what reached the client, in order: ("event", level,
    message, object, thread) and ("report", severity, component, handled)."""
    entries = []

    def report_corvane_event(event, obj):
        entries.append(("event", event.level, event.message, obj, threading.get_ident()))

    def report_exception(*, severity, component):
        entries.append(("report", severity, component, sys.exc_info()[1]))

    monkeypatch.setattr(corvane_python, "report_corvane_event", report_corvane_event)
    monkeypatch.setattr(corvane_python, "report_exception", report_exception)
    return entries


def test_events_reach_the_client_with_their_objects_on_the_engine_thread(engine, journal, unraisable):
    _, handle = engine
    marker = object()
    emit(handle, [b"INFO:one", b"WARN:two"], [marker, None])
    assert [entry[:4] for entry in journal] == [("event", "INFO", "one", marker), ("event", "WARN", "two", None)]
    assert journal[0][4] == journal[1][4] != threading.get_ident()
    assert unraisable == []


def test_a_malformed_event_costs_only_itself(engine, journal, unraisable):
    _, handle = engine
    emit(handle, [b"INFO:first", b"\xff\xfe", b"INFO:third"])
    assert [entry[0] for entry in journal] == ["event", "report", "event"]
    _, severity, component, handled = journal[1]
    assert (severity, component) == (Severity.CRITICAL, DesktopComponent.CORVANE)
    assert isinstance(handled, DecodeError)
    assert (journal[0][2], journal[2][2]) == ("first", "third")
    assert unraisable == []


def test_the_handled_exception_is_set_only_around_report_exception(engine, monkeypatch):
    _, handle = engine
    seen = []
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: seen.append(("event", sys.exc_info())))
    monkeypatch.setattr(corvane_python, "report_exception", lambda **_: seen.append(("report", type(sys.exc_info()[1]))))
    emit(handle, [b"I:first", b"malformed", b"I:third"])
    assert seen == [("event", (None, None, None)), ("report", DecodeError), ("event", (None, None, None))]


def test_a_raising_handler_is_reported_and_the_next_event_still_goes_out(engine, journal, monkeypatch):
    _, handle = engine
    seen = []

    def report_corvane_event(event, obj):
        seen.append(event.message)
        if event.message == "bad":
            raise ValueError("handler failed")

    monkeypatch.setattr(corvane_python, "report_corvane_event", report_corvane_event)
    emit(handle, [b"I:bad", b"I:good"])
    assert seen == ["bad", "good"]
    assert [(e[0], type(e[3]).__name__, str(e[3])) for e in journal] == [("report", "ValueError", "handler failed")]


def test_one_message_object_is_refilled_for_every_event_of_a_call(engine, monkeypatch):
    _, handle = engine
    messages = []
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: messages.append(event))
    emit(handle, [b"I:a", b"I:b"])
    emit(handle, [b"I:c"])
    assert messages[0] is messages[1] is not messages[2]
    assert type(messages[0]) is LogEvent


def test_log_event_is_looked_up_at_every_call(engine, journal, monkeypatch):
    _, handle = engine
    made = []

    class CountingLogEvent(LogEvent):
        def __init__(self):
            super().__init__()
            made.append(self)

    emit(handle, [b"I:before"])
    monkeypatch.setattr(corvane_python, "LogEvent", CountingLogEvent)
    emit(handle, [b"I:after"])
    emit(handle, [])  # a call without events still makes its message
    assert len(made) == 2
    assert [entry[2] for entry in journal] == ["before", "after"]


LONG_EVENT = b"I:" + b"0123456789" * 500  # past the allocator's small blocks


@pytest.mark.parametrize(
    "keep",
    [lambda data: data, lambda data: data[0:], pickle.PickleBuffer],
    ids=["the view", "a slice", "an export"],
)
def test_what_a_parser_keeps_of_its_read_only_view_stays_valid_and_every_event_goes_out(
        engine, journal, monkeypatch, keep):
    _, handle = engine
    kept = []

    class KeepingLogEvent(LogEvent):
        def ParseFromString(self, data):
            kept.append((type(data), data.readonly, keep(data)))
            return super().ParseFromString(data)

    monkeypatch.setattr(corvane_python, "LogEvent", KeepingLogEvent)
    emit(handle, [LONG_EVENT, b"I:second"])
    # Read after the library's buffers are gone.
    assert [(kind, readonly, bytes(what)) for kind, readonly, what in kept] == [
        (memoryview, True, LONG_EVENT), (memoryview, True, b"I:second")]
    assert [entry[:3] for entry in journal] == [("event", "I", LONG_EVENT[2:].decode()), ("event", "I", "second")]
    kept.clear()


def test_a_null_event_pointer_is_an_empty_event_whatever_its_length(engine, journal, monkeypatch):
    _, handle = engine
    parsed = []

    class RecordingLogEvent(LogEvent):
        def ParseFromString(self, data):
            parsed.append(bytes(data))
            return super().ParseFromString(data)

    monkeypatch.setattr(corvane_python, "LogEvent", RecordingLogEvent)
    emit(handle, [b"I:a", None, b"I:c"], lengths=[3, 64, 3])
    assert parsed == [b"I:a", b"", b"I:c"]
    # The empty event is no LogEvent: reported, and the next still goes out.
    assert [(entry[0], entry[2] if entry[0] == "event" else type(entry[3])) for entry in journal] == [
        ("event", "a"), ("report", DecodeError), ("event", "c")]


@pytest.mark.parametrize("failures, expected_reports, expect_unraisable", [
    (1, 2, False),  # the outer guard's report succeeds
    (2, 2, True),   # it fails too: shown and reported as unraisable
])
def test_a_raising_report_exception_ends_the_call_after_one_more_report(
        engine, monkeypatch, unraisable, capfd, failures, expected_reports, expect_unraisable):
    _, handle = engine
    calls = []
    delivered = []

    def report_exception(*, severity, component):
        calls.append(sys.exc_info()[1])
        if len(calls) <= failures:
            raise RuntimeError(f"report {len(calls)} failed")

    monkeypatch.setattr(corvane_python, "report_exception", report_exception)
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: delivered.append(event.message))
    emit(handle, [b"malformed", b"I:never"])
    assert len(calls) == expected_reports
    assert isinstance(calls[0], DecodeError)
    assert str(calls[1]) == "report 1 failed"  # the outer guard handles the report's failure
    assert delivered == []
    if expect_unraisable:
        assert unraisable == [("corvane_python.c_report_event", RuntimeError, "report 2 failed")]
        assert "RuntimeError: report 2 failed" in capfd.readouterr().err
    else:
        assert unraisable == []


class Interrupt(BaseException):
    pass


@pytest.mark.parametrize("escaping", [Interrupt("stop now"), SystemExit(3)], ids=["BaseException", "SystemExit"])
def test_an_exception_that_is_no_exception_escapes_to_the_unraisable_hook(engine, journal, monkeypatch, unraisable, capfd, escaping):
    _, handle = engine

    def report_corvane_event(event, obj):
        raise escaping

    monkeypatch.setattr(corvane_python, "report_corvane_event", report_corvane_event)
    emit(handle, [b"I:one", b"I:two"])  # the library sees a normal return
    assert journal == []
    assert unraisable == [("corvane_python.c_report_event", type(escaping), str(escaping))]
    err = capfd.readouterr().err
    assert "Traceback" in err and type(escaping).__name__ in err
    # The process is still here, and the next call is served.
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: journal.append(event.message))
    emit(handle, [b"I:after"])
    assert journal == ["after"]


def test_a_handler_may_ask_for_the_queue_length_while_the_engine_calls_back(engine, monkeypatch):
    eng, handle = engine
    eng.send_event(b"waiting")
    lengths = []
    monkeypatch.setattr(corvane_python, "report_corvane_event", lambda event, obj: lengths.append(eng.receive_event_queue_len()))
    emit(handle, [b"I:x"])
    assert lengths == [1]
    assert eng.receive_event() == b"waiting"


def test_the_client_modules_own_names_are_used_by_default(engine):
    from vantile.exception import reporting
    from vantile.sync_engine.corvane.thin_client import logging

    _, handle = engine
    logging.RECEIVED.clear()
    reporting.REPORTS.clear()
    marker = object()
    emit(handle, [b"DEBG:kept", b"no level"], [marker, marker])
    assert logging.RECEIVED == [(LogEvent("DEBG", "kept"), marker)]
    assert [(s, c, type(e)) for s, c, e in reporting.REPORTS] == [(Severity.CRITICAL, DesktopComponent.CORVANE, DecodeError)]
    logging.RECEIVED.clear()
    reporting.REPORTS.clear()
