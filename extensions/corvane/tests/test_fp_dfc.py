"""FpDfc: the file-provider poll, with the response always given back, and
objects that carry no state through pickling."""

import pickle

import pytest

import corvane_python
from conftest import CORE

FpDfc = corvane_python.FpDfc


class Request:
    def __init__(self, serialized):
        self.serialized = serialized

    def SerializeToString(self):
        return self.serialized


def test_poll_returns_the_response_and_gives_it_back():
    frees = CORE.vantile_core_test_dfc_free_calls()
    assert FpDfc.poll_fp_dfc(Request(b"status?")) == b"dfc:status?"
    assert FpDfc().poll_fp_dfc(args=Request(b"x")) == b"dfc:x"
    assert CORE.vantile_core_test_dfc_free_calls() == frees + 2
    assert CORE.vantile_core_test_live_count(b"dfc response") == 0


def test_a_null_response_gives_empty_bytes_and_is_still_given_back():
    frees = CORE.vantile_core_test_dfc_free_calls()
    result = FpDfc.poll_fp_dfc(Request(b""))
    assert type(result) is bytes and result == b""
    assert CORE.vantile_core_test_dfc_free_calls() == frees + 1


@pytest.mark.parametrize(
    "serialized, text",
    [(bytearray(b"x"), "expected bytes, bytearray found"), (None, "expected bytes, NoneType found"), ("x", "expected bytes, str found")],
)
def test_a_request_that_is_not_exactly_bytes_is_refused_before_the_library(serialized, text):
    frees = CORE.vantile_core_test_dfc_free_calls()
    with pytest.raises(TypeError) as raised:
        FpDfc.poll_fp_dfc(Request(serialized))
    assert str(raised.value) == text
    assert CORE.vantile_core_test_dfc_free_calls() == frees


def test_poll_takes_exactly_one_argument():
    for args in ((), (Request(b"a"), Request(b"b"))):
        with pytest.raises(TypeError):
            FpDfc.poll_fp_dfc(*args)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_fp_dfc_objects_pickle_and_unpickle(protocol):
    again = pickle.loads(pickle.dumps(FpDfc(), protocol))
    assert type(again) is FpDfc
    assert again.poll_fp_dfc(Request(b"p")) == b"dfc:p"


def test_fp_dfc_takes_no_arguments_and_may_be_subclassed():
    with pytest.raises(TypeError):
        FpDfc(1)

    class Mine(FpDfc):
        pass

    assert Mine.poll_fp_dfc(Request(b"m")) == b"dfc:m"
    assert FpDfc.__module__ == "corvane_python"
