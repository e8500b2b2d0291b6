"""The install-flags key: where it is created, its access list, and what
happens when it exists or cannot be made."""

import pytest

import _quirr
from conftest import hresult
from windows_standin import ADMINISTRATORS, DEFAULT_USER, LOCAL_SYSTEM, USERS

KEY = "SOFTWARE\\Vantile\\InstallFlags"
KEY_ALL_ACCESS = 0xF003F
KEY_QUERY_VALUE, KEY_SET_VALUE, KEY_CREATE_SUB_KEY, WRITE_DAC = 0x1, 0x2, 0x4, 0x40000
CONTAINER_INHERIT = 0x2

EXPECTED_SECURITY = ("explicit", [
    ("allow", LOCAL_SYSTEM, KEY_ALL_ACCESS, CONTAINER_INHERIT),
    ("allow", ADMINISTRATORS, KEY_ALL_ACCESS, CONTAINER_INHERIT),
    ("allow", USERS, KEY_QUERY_VALUE | KEY_SET_VALUE, 0),
])
CREATE_REQUEST = ("RegCreateKeyExW HKLM\\SOFTWARE\\Vantile\\InstallFlags view=32 access=0xF003F "
                  "options=0 with access list")


@pytest.fixture(params=["administrator", "LocalSystem"])
def privileged(machine, request):
    if request.param == "LocalSystem":
        machine.set_caller(LOCAL_SYSTEM, session=0)
    else:
        machine.set_caller(administrator=True)
    return machine


def test_created_in_the_32_bit_view_with_three_entries(privileged):
    assert _quirr.create_install_flags_key() is None
    assert privileged.requests() == [CREATE_REQUEST]
    assert privileged.key_security(KEY, view=32) == EXPECTED_SECURITY
    assert privileged.key_security(KEY, view=64) is None
    # The new parent gets the usual inherited list.
    assert privileged.key_security("SOFTWARE\\Vantile", view=32)[0] == "inherited"


def test_users_may_query_and_set_values_only(privileged):
    _quirr.create_install_flags_key()
    user = [DEFAULT_USER, USERS]
    granted = privileged.granted_access(KEY, user, view=32)
    assert granted & (KEY_QUERY_VALUE | KEY_SET_VALUE) == KEY_QUERY_VALUE | KEY_SET_VALUE
    assert granted & (KEY_CREATE_SUB_KEY | WRITE_DAC) == 0
    assert privileged.granted_access(KEY, [LOCAL_SYSTEM], view=32) == KEY_ALL_ACCESS


def test_a_second_call_changes_nothing(privileged):
    _quirr.create_install_flags_key()
    _quirr.create_install_flags_key()
    assert privileged.key_security(KEY, view=32) == EXPECTED_SECURITY


def test_an_existing_key_keeps_its_access_list(privileged):
    privileged.create_key(KEY, view=32)
    before = privileged.key_security(KEY, view=32)
    _quirr.create_install_flags_key()
    assert privileged.key_security(KEY, view=32) == before
    assert before[0] == "inherited"


def test_an_ordinary_user_cannot_create_it(machine):
    with pytest.raises(OSError) as raised:
        _quirr.create_install_flags_key()
    assert raised.value.winerror == -2147024891
    assert machine.key_security(KEY, view=32) is None


@pytest.mark.parametrize("point, code, requests", [
    ("CreateWellKnownSid", 87, []),
    ("SetEntriesInAclW", 8, []),
    ("InitializeSecurityDescriptor", 1305, []),
    ("SetSecurityDescriptorDacl", 1338, []),
    ("RegCreateKeyExW", 5, [CREATE_REQUEST]),
])
def test_failure_before_the_key_exists_creates_nothing(privileged, point, code, requests):
    privileged.fail(point, code)
    with pytest.raises(OSError) as raised:
        _quirr.create_install_flags_key()
    assert raised.value.winerror == hresult(0x80070000 | code)
    assert privileged.requests() == requests
    assert privileged.key_security(KEY, view=32) is None


def test_failure_to_close_leaves_the_created_key(privileged):
    privileged.fail("RegCloseKey", 6)
    with pytest.raises(OSError) as raised:
        _quirr.create_install_flags_key()
    assert raised.value.winerror == hresult(0x80070006)
    assert privileged.key_security(KEY, view=32) == EXPECTED_SECURITY
