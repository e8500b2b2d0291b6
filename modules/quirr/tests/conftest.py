import pytest

from windows_standin import WindowsStandin

STORE_FAMILY = "VantileInc.Vantile_qm7vz2hx8pn4c"
CENTENNIAL_FAMILY = "VantileInc.Vantile_rd3k9wq2tlm5e"
OEM_FAMILY = "7D5F20AC.VantileOEM_rd3k9wq2tlm5e"


def hresult(code):
    """An HRESULT as OSError.winerror shows it: a signed 32-bit number."""
    return code - (1 << 32) if code >= 1 << 31 else code


def started_process_id(machine, image):
    """The id the stand-in gave the one process it started with this image
    (a program's path, an application's user model id)."""
    [pid] = [pid for pid, _, _, started in machine.processes() if started == image]
    return pid


@pytest.fixture(scope="session")
def standin():
    return WindowsStandin()


@pytest.fixture
def machine(standin):
    """A fresh simulated machine. Every handle, access list, environment
    block and session buffer a test makes the module open must be released
    by the end of the test."""
    standin.reset()
    yield standin
    assert standin.outstanding_resources() == []
