"""Many threads making unary calls on one client against one server at once."""

import gc
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import wirl
from conftest import counts, done_future, wait_until

THREADS = 8
CALLS = 2000


def run_round(client):
    failures = []

    def caller(number):
        try:
            path = f"/caller/{number}"
            futures = [client.unary(path, i.to_bytes(4, "little")) for i in range(CALLS)]
            for i, future in enumerate(futures):
                expected = path.encode() + b"|" + i.to_bytes(4, "little")
                if future.result(timeout=60) != expected:
                    failures.append((number, i))
        except BaseException as error:  # noqa: BLE001 - reported below
            failures.append(error)

    threads = [threading.Thread(target=caller, args=(n,)) for n in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads), "a caller is stuck"
    assert failures == []


def test_eight_threads_make_two_thousand_calls_each_against_one_server():
    client, server = wirl.dfc_transport_pair()
    # Every fourth call is answered later, by a thread of the interpreter's
    # own, so answers also travel through the client's thread.
    workers = ThreadPoolExecutor(2)
    answered = [0]

    def handler(path, request):
        answered[0] += 1
        answer = path.encode() + b"|" + request
        if int.from_bytes(request, "little") % 4 == 0:
            return workers.submit(lambda: answer)
        return done_future(answer)

    handler_refs = sys.getrefcount(handler)
    server.register_unary(handler)
    server.serve()

    run_round(client)
    gc.collect()
    blocks = sys.getallocatedblocks()
    run_round(client)
    gc.collect()
    wait_until(lambda: counts().calls == 0, timeout=30, what="every request to be forgotten")
    # 16,000 calls in the second round; a leak of even one object per call
    # would show here.
    assert sys.getallocatedblocks() - blocks < 2000
    assert answered[0] == 2 * THREADS * CALLS

    workers.shutdown()
    server.close()
    assert sys.getrefcount(handler) == handler_refs
    del client
