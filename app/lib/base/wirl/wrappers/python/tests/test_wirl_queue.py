"""WirlQueue: the stream's result queue and its sentinels."""

import threading

import pytest

import wirl

SENTINELS = {
    "WIRL_CLIENT_STOPPED": "wirl_client_stopped",
    "WIRL_SERVER_ERR": "wirl_server_err",
    "WIRL_SERVER_DONE": "wirl_server_done",
    "WIRL_SERVER_CANCEL": "wirl_server_cancel",
    "WIRL_CONNECTION_RESET": "wirl_connection_reset",
}


def test_is_a_simple_queue_with_its_sentinels_and_a_per_instance_dictionary():
    assert wirl.WirlQueue.__bases__ == (wirl.SimpleQueue,)
    assert wirl.WirlQueue.__doc__ == "Unbounded queue of messages between a wirl client and a wirl server."
    for name, text in SENTINELS.items():
        assert getattr(wirl.WirlQueue, name) == text
    queue = wirl.WirlQueue()
    assert (queue.client_stopped, queue.server_err) == (None, None)
    queue.anything = 1
    assert vars(queue)["anything"] == 1


def drain(queue, count):
    """Returns what count calls of get() give: values, or the exception type."""
    seen = []
    for _ in range(count):
        try:
            seen.append(queue.get())
        except Exception as error:  # noqa: BLE001 - the outcome is what is compared
            seen.append(type(error))
    return seen


@pytest.mark.parametrize(
    "fill, expected",
    [
        (lambda q: (q.notify(b"a"), q.notify("b"), q.notify_done()), [b"a", "b", None]),
        (lambda q: (q.notify(b"a"), q.notify_cancel()), [b"a", wirl.TransportCancel]),
        (lambda q: q.connection_reset(), [wirl.ConnectionReset]),
        (lambda q: q.notify_err(wirl.TransportError("d", 1, "x")), [wirl.TransportError]),
        # None cannot be raised.
        (lambda q: q.notify_err(None), [TypeError]),
        # A text equal to a sentinel is that sentinel; bytes never are.
        (lambda q: (q.put("wirl_server_done"), q.put(b"wirl_server_done")), [None, b"wirl_server_done"]),
        (lambda q: q.put("wirl_server_cancel"), [wirl.TransportCancel]),
        # After stop() the item ahead of the stop sentinel is lost.
        (lambda q: (q.notify(b"lost"), q.stop(), q.notify(b"later")), [None, None]),
    ],
)
def test_get_turns_sentinels_into_ends(fill, expected):
    queue = wirl.WirlQueue()
    fill(queue)
    assert drain(queue, len(expected)) == expected


def test_server_error_is_raised_as_given_and_stop_is_remembered():
    queue = wirl.WirlQueue()
    error = wirl.TransportError("d", 2, "broken")
    queue.notify_err(error)
    assert queue.server_err is error
    with pytest.raises(wirl.TransportError) as raised:
        queue.get()
    assert raised.value is error
    queue.stop()
    assert queue.client_stopped is True


def test_exceptions_are_looked_up_in_the_module_when_raised(monkeypatch):
    class Replaced(Exception):
        pass

    monkeypatch.setattr(wirl, "TransportCancel", Replaced)
    queue = wirl.WirlQueue()
    queue.notify_cancel()
    with pytest.raises(Replaced):
        queue.get()


def test_a_subclass_may_replace_put_and_the_sentinels():
    class Recording(wirl.WirlQueue):
        WIRL_SERVER_DONE = "finished"

        def __init__(self):
            self.puts = []
            super().__init__()

        def put(self, item):
            self.puts.append(item)
            super().put(item)

    queue = Recording()
    queue.notify(b"x")
    queue.notify_done()
    assert queue.puts == [b"x", "finished"]
    assert drain(queue, 2) == [b"x", None]


def test_get_waits_for_the_next_item():
    queue = wirl.WirlQueue()
    timer = threading.Timer(0.05, queue.notify, args=(b"late",))
    timer.start()
    assert queue.get() == b"late"
    timer.join()


def test_methods_take_exactly_their_arguments():
    queue = wirl.WirlQueue()
    queue.notify(item=b"by keyword")
    queue.notify_err(err=ValueError("x"))
    assert drain(queue, 2) == [b"by keyword", ValueError]
    for call in [lambda: queue.notify(), lambda: queue.notify(1, 2), lambda: queue.notify(other=1),
                 lambda: queue.notify_done(1), lambda: queue.stop(1), lambda: queue.get(True),
                 lambda: wirl.WirlQueue(1)]:
        with pytest.raises(TypeError):
            call()
