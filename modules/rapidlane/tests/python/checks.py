"""Small assertions shared by the tests."""

import contextlib

import pytest


@contextlib.contextmanager
def raises_exactly(error, message):
    """Expects the block to raise `error` with exactly the text `message`."""
    with pytest.raises(error) as raised:
        yield raised
    assert str(raised.value) == message
