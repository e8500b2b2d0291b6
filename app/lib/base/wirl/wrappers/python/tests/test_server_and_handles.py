"""Server objects, handler bindings and the rules for handing handles out."""

import _testcapi
import gc
import sys

import pytest

import wirl
from conftest import LIB, counts, done_future, echo_handler, wait_until


def test_dfc_transport_pair_connects_a_new_client_and_server():
    before = counts()
    client, server = wirl.dfc_transport_pair()
    assert (type(client), type(server)) == (wirl.Client, wirl.Server)
    assert (counts().clients, counts().servers) == (before.clients + 1, before.servers + 1)
    server.close()
    del client
    assert (counts().clients, counts().servers) == (before.clients, before.servers)


def test_close_frees_the_server_once(pair):
    _, server = pair
    before = counts().servers
    assert server.close() is None
    assert counts().servers == before - 1
    assert server.close() is None
    assert counts().servers == before - 1
    with pytest.raises(AssertionError, match="No underlying wirl server!"):
        server.serve()


def test_closing_releases_the_handler_binding(pair):
    _, server = pair

    def handler(path, request):
        return done_future(b"")

    before = sys.getrefcount(handler)
    server.register_unary(handler)
    assert sys.getrefcount(handler) == before + 1
    server.close()
    assert sys.getrefcount(handler) == before


def test_registering_again_replaces_and_releases_the_first_handler(pair):
    client, server = pair

    def first(path, request):
        return done_future(b"first")

    def second(path, request):
        return done_future(b"second")

    first_refs, second_refs = sys.getrefcount(first), sys.getrefcount(second)
    server.register_unary(first)
    server.register_unary(handler_fn=second)
    assert sys.getrefcount(first) == first_refs
    server.serve()
    assert client.unary("/x", b"").result(timeout=5) == b"second"
    del server
    pair[1].close()
    assert sys.getrefcount(second) == second_refs


def test_destroying_a_server_frees_it():
    client, server = wirl.dfc_transport_pair()
    before = counts().servers
    del server
    assert counts().servers == before - 1
    assert isinstance(client.unary("/x", b"").exception(timeout=5), wirl.TransportCancel)


def test_consumed_server_belongs_to_the_taker(pair):
    client, server = pair
    server.register_unary(echo_handler)
    server.serve()
    handle = server.consume_raw_ptr()
    assert isinstance(handle, int) and handle > 0
    with pytest.raises(AssertionError, match="No underlying wirl server!"):
        server.consume_raw_ptr()
    with pytest.raises(AssertionError, match="No underlying wirl server!"):
        server.serve()
    assert server.close() is None
    before = counts().servers
    del server
    pair = None
    gc.collect()
    assert counts().servers == before  # still the taker's, and still serving
    assert client.unary("/x", b"y").result(timeout=5) == b"/x|y"
    LIB.wirl_server_free(handle)
    assert counts().servers == before - 1


def test_consumed_client_belongs_to_the_taker():
    client, server = wirl.dfc_transport_pair()
    handle = client.consume_raw_ptr()
    assert isinstance(handle, int) and handle > 0
    for call in [client.consume_raw_ptr, lambda: client.unary("/x", b""), lambda: client.set_invalidation_handler(print)]:
        with pytest.raises(AssertionError, match="No underlying wirl client!"):
            call()
    before = counts().clients
    del client
    assert counts().clients == before
    LIB.wirl_client_free(handle)
    assert counts().clients == before - 1
    server.close()


def consume_while_allocations_fail(owner):
    """consume_raw_ptr() with every allocation of the interpreter failing, so
    that the integer for the handle cannot be made."""
    _testcapi.set_nomemory(0)
    try:
        return owner.consume_raw_ptr()
    finally:
        _testcapi.remove_mem_hooks()


def live_objects():
    live = counts()
    return live.clients, live.servers, live.bindings, live.threads


def client_with_a_handler(client, server):
    client.set_invalidation_handler(print)
    return client


def serving_server(client, server):
    server.register_unary(echo_handler)
    server.serve()
    return server


@pytest.mark.parametrize("owner_of", [client_with_a_handler, serving_server], ids=["client", "server"])
def test_a_handle_that_cannot_be_handed_out_is_still_freed_by_its_object(owner_of):
    before = live_objects()
    client, server = wirl.dfc_transport_pair()
    owner = owner_of(client, server)
    for _ in range(3):
        with pytest.raises(MemoryError):
            consume_while_allocations_fail(owner)
    server.close()
    del owner, client, server
    gc.collect()
    wait_until(lambda: live_objects() == before, what="the pair, its bindings and its threads to be freed")


@pytest.mark.parametrize("side, free", [(0, LIB.wirl_client_free), (1, LIB.wirl_server_free)],
                         ids=["client", "server"])
def test_a_handle_that_cannot_be_handed_out_can_be_handed_out_later(pair, side, free):
    owner = pair[side]
    with pytest.raises(MemoryError):
        consume_while_allocations_fail(owner)
    handle = owner.consume_raw_ptr()
    assert isinstance(handle, int) and handle > 0
    before = live_objects()
    free(handle)
    assert live_objects()[side] == before[side] - 1


def test_consume_raw_ptr_says_what_it_does():
    for cls, word in [(wirl.Client, "client"), (wirl.Server, "server")]:
        assert cls.consume_raw_ptr.__doc__.startswith(f"Returns a pointer to the underlying wirl {word} and consumes it.")


def test_handler_bindings_of_many_pairs_are_all_released():
    def handler(path, request):
        return done_future(b"")

    before = sys.getrefcount(handler)
    for _ in range(20):
        client, server = wirl.dfc_transport_pair()
        server.register_unary(handler)
        server.serve()
        client.unary("/x", b"").result(timeout=5)
        del client, server
    gc.collect()
    wait_until(lambda: counts().bindings == 0, what="every binding to be released")
    assert sys.getrefcount(handler) == before


def test_server_dropped_inside_its_own_handler_cancels_the_call():
    client, server = wirl.dfc_transport_pair()
    owner = {"server": server}
    del server

    def handler(path, request):
        owner.clear()  # the last reference: the server is freed on its own thread
        return done_future(b"too late")

    handler_refs = sys.getrefcount(handler)
    owner["server"].register_unary(handler)
    owner["server"].serve()
    assert isinstance(client.unary("/x", b"").exception(timeout=5), wirl.TransportCancel)
    wait_until(lambda: sys.getrefcount(handler) == handler_refs, what="the binding to be released")


def test_client_dropped_inside_its_own_callback():
    client, server = wirl.dfc_transport_pair()
    server.register_unary(echo_handler)
    server.serve()
    owner = {"client": client}
    del client
    future = owner["client"].unary("/x", b"")
    future.add_done_callback(lambda f: owner.clear())
    assert future.result(timeout=5) == b"/x|"
    wait_until(lambda: not owner, what="the done-callback")
    server.close()
