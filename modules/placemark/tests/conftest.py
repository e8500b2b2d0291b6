import os

import pytest

from windows_standin import SYNC_ROOT_MANAGER, WindowsStandin

STORE_FAMILY = "VantileInc.Vantile_qm7vz2hx8pn4c"
AUMID = STORE_FAMILY + "!Vantile"
COPY_HOOK = "{A3E7C5D1-2B94-4F60-8D1E-C47B09A2E356}"
RECYCLE_BIN_URI = "https://" + os.environ.get("VANTILE_RECYCLE_BIN_HOST", "www.vantile.com") + "/deleted_files"


def hresult(code):
    """An HRESULT as OSError.winerror shows it: a signed 32-bit number."""
    return code - (1 << 32) if code >= 1 << 31 else code


def win32(code):
    """A Win32 error code carried as an HRESULT, as OSError.winerror shows it."""
    return hresult(0x80070000 | code)


def entry(sync_root_id):
    return SYNC_ROOT_MANAGER + "\\" + sync_root_id


@pytest.fixture(scope="session")
def standin():
    return WindowsStandin()


@pytest.fixture
def machine(standin):
    """A fresh simulated machine. Every key, search handle and sync-root
    connection a test makes the module open must be closed by its end."""
    standin.reset()
    yield standin
    assert standin.outstanding_resources() == []


def add_entry(machine, sync_root_id, user_sync_roots=None):
    """A raw sync-root entry. user_sync_roots: None for an entry without the
    UserSyncRoots subkey, else {value name: value} where a value is a str, an
    int (REG_DWORD) or (data bytes, type)."""
    machine.create_key(entry(sync_root_id))
    if user_sync_roots is None:
        return
    path = entry(sync_root_id) + "\\UserSyncRoots"
    machine.create_key(path)
    for name, value in user_sync_roots.items():
        if isinstance(value, tuple):
            machine.set_value(path, name, value[0], value_type=value[1])
        else:
            machine.set_value(path, name, value)


def remaining_entries(machine):
    return machine.subkeys(SYNC_ROOT_MANAGER)
