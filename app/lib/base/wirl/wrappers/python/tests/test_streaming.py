"""Server-streaming requests: the queue a stream fills from the library's
thread, and the ways a stream ends."""

import gc
import sys
import threading
import weakref

import pytest

import wirl
from conftest import LIB, Stream, unique_path, wait_until


@pytest.fixture
def client(pair):
    return pair[0]


def open_stream(client, request=b""):
    path = unique_path()
    queue = client.streaming(path, request)
    return queue, Stream(path)


def test_items_arrive_in_order_then_the_end(client):
    queue, stream = open_stream(client)
    assert type(queue) is wirl.WirlQueue
    assert isinstance(queue._handle, wirl._RequestHandle)
    assert stream.items(b"a", 3) == 0
    assert stream.items(b"", 1) == 0
    assert stream.done() == 0
    assert [queue.get() for _ in range(5)] == [b"a", b"a", b"a", b"", None]


def test_items_come_from_a_library_thread(client, monkeypatch):
    threads = []

    class Watching(wirl.WirlQueue):
        def notify(self, item):
            threads.append(threading.get_ident())
            super().notify(item)

    monkeypatch.setattr(wirl, "WirlQueue", Watching)
    queue, stream = open_stream(client)
    assert type(queue) is Watching
    stream.items(b"x", 2)
    stream.done()
    stream.wait_closed()
    assert len(set(threads)) == 1 and threads[0] != threading.get_ident()


@pytest.mark.parametrize(
    "error, expected",
    [
        ((b"wirl", 4, 3, b"broken", 6), ("wirl", 3, "broken")),
        ((b"dom!", -1, -1, b"desc", 0), ("dom", -1, "")),
        ((b"", 0, 0, b"\xc3\xa9t\xc3\xa9.", -1), ("", 0, "été")),
    ],
)
def test_stream_ending_in_an_error_raises_it_after_the_items(client, error, expected):
    queue, stream = open_stream(client)
    stream.items(b"first")
    assert stream.error(*error) == 0
    assert queue.get() == b"first"
    with pytest.raises(wirl.TransportError) as raised:
        queue.get()
    assert (raised.value.domain, raised.value.code, raised.value.desc) == expected
    assert queue.server_err is raised.value


def test_stream_cancelled_by_the_server_raises_transport_cancel(client):
    queue, stream = open_stream(client)
    stream.items(b"x")
    stream.cancel()
    assert queue.get() == b"x"
    with pytest.raises(wirl.TransportCancel):
        queue.get()


def test_nothing_follows_the_end(client):
    queue, stream = open_stream(client)
    stream.done()
    stream.wait_closed()
    assert stream.items(b"late") == -1
    assert stream.cancel() == -1
    assert queue.get() is None
    assert queue.qsize() == 0


def test_stop_ends_the_consumer_but_not_the_stream(client):
    queue, stream = open_stream(client)
    stream.items(b"a")
    wait_until(lambda: queue.qsize() == 1, what="the first item")
    queue.stop()
    assert queue.get() is None
    assert stream.items(b"b", 2) == 0  # the producer goes on
    stream.done()
    stream.wait_closed()
    assert [queue.get() for _ in range(3)] == [None, None, None]


def test_giving_the_request_handle_back_cancels_the_stream(client):
    queue, stream = open_stream(client)
    del queue._handle
    stream.wait_closed()
    with pytest.raises(wirl.TransportCancel):
        queue.get()
    assert stream.items(b"x") == -1


def test_freeing_the_client_cancels_its_streams():
    client, server = wirl.dfc_transport_pair()
    queue, stream = open_stream(client)
    del client
    gc.collect()
    stream.wait_closed()
    with pytest.raises(wirl.TransportCancel):
        queue.get()


def test_the_library_keeps_the_queue_until_the_stream_ends(client):
    queue, stream = open_stream(client)
    watched = weakref.ref(queue)
    before = sys.getrefcount(queue)
    del queue
    gc.collect()
    assert watched() is not None
    stream.items(b"unread", 10)
    stream.done()
    stream.wait_closed()
    gc.collect()
    assert watched() is None
    assert before == 3  # the caller's name, the library's reference and getrefcount's argument


def test_queue_references_are_given_back_when_the_stream_ends(client):
    queues = []
    for end in ("done", "error", "cancel"):
        queue, stream = open_stream(client)
        stream.items(b"x", 5)
        if end == "error":
            stream.error(b"d", 1, 0, b"e", 1)
        else:
            getattr(stream, end)()
        stream.wait_closed()
        queues.append(queue)
    for queue in queues:
        assert sys.getrefcount(queue) == 3  # the list, the loop name, the argument


def test_failing_queue_methods_are_reported_and_the_stream_goes_on(client, monkeypatch, unraisable):
    class Failing(wirl.WirlQueue):
        def notify(self, item):
            if item == b"bad":
                raise ValueError("bad item")
            super().notify(item)

        def notify_done(self):
            raise KeyError("done failed")

    monkeypatch.setattr(wirl, "WirlQueue", Failing)
    queue, stream = open_stream(client)
    stream.items(b"bad")
    stream.items(b"good")
    stream.done()
    stream.wait_closed()
    assert queue.get() == b"good"
    assert unraisable == [
        ("wirl._stream_item", ValueError, "bad item"),
        ("wirl._stream_done", KeyError, "'done failed'"),
    ]
    assert sys.getrefcount(queue) == 2


def test_consumer_gets_items_while_they_arrive(client):
    queue, stream = open_stream(client)
    received = []

    def consume():
        while (item := queue.get()) is not None:
            received.append(item)

    consumer = threading.Thread(target=consume)
    consumer.start()
    stream.items(b"i", 2000)
    stream.done()
    consumer.join(timeout=10)
    assert not consumer.is_alive()
    assert received == [b"i"] * 2000


def test_client_without_a_handle_refuses_streams():
    with pytest.raises(AssertionError, match="No underlying wirl client!"):
        wirl.Client().streaming("/x", b"")


def test_queue_is_a_fresh_one_per_stream(client):
    first, stream_one = open_stream(client)
    second, stream_two = open_stream(client)
    assert first is not second
    stream_one.done()
    stream_two.done()
    assert LIB.wirl_test_wait_stream_closed(stream_two.id, 5000) == 0
