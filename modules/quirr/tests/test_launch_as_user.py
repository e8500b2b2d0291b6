"""launch_command_line_as_logged_in_user: the command-line limit, the search
for the logged-in user's shell, and process creation with its token."""

import pytest

import _quirr
from conftest import hresult, started_process_id
from windows_standin import (ACTIVE, CONNECTED, DEFAULT_USER, DENY_OPEN, DENY_TOKEN, DISCONNECTED,
                             IDLE, LISTEN, LOCAL_SYSTEM, NO_IMAGE_NAME)

EXPLORER = "\\Device\\HarddiskVolume3\\Windows\\explorer.exe"
PROGRAM = "C:\\Vantile\\Vantile.exe"
ALICE = "S-1-5-21-1004336348-1177238915-682003330-1101"
BOB = "S-1-5-21-1004336348-1177238915-682003330-1102"
CAROL = "S-1-5-21-1004336348-1177238915-682003330-1103"
NO_CONSOLE = 0xFFFFFFFF
LIMIT_MESSAGE = "Command line size is greater than the max allowed of 32768. Given: "


@pytest.fixture
def service(machine):
    """The module runs as LocalSystem in session 0, as the client's service
    does, and the program to start exists."""
    machine.set_caller(LOCAL_SYSTEM, session=0)
    machine.add_program(PROGRAM)
    return machine


@pytest.fixture
def alice_logged_in(service):
    """Alice at the console, her shell running."""
    service.set_sessions([(0, DISCONNECTED), (1, ACTIVE)], console=1)
    service.add_process(1200, 1, EXPLORER, ALICE)
    return service


def as_user_request(user, session, command_line=PROGRAM, environment=None):
    return (f"CreateProcessAsUserW user={user} session={session} flags=0x400 "
            f"environment={environment or user} command_line={command_line}")


class TestAsTheCaller:
    def test_starts_with_the_callers_own_environment_block(self, machine):
        machine.add_program(PROGRAM)
        pid = _quirr.launch_command_line_as_logged_in_user(f'"{PROGRAM}" --minimized', False)
        assert pid == started_process_id(machine, PROGRAM)
        assert machine.requests() == [
            f'CreateProcessW user={DEFAULT_USER} session=1 flags=0x400 environment={DEFAULT_USER} '
            f'command_line="{PROGRAM}" --minimized']

    def test_missing_program(self, machine):
        with pytest.raises(_quirr.create_process_as_user_error) as raised:
            _quirr.launch_command_line_as_logged_in_user("C:\\missing.exe", False)
        assert str(raised.value) == "Failed to create process as the current user: HRESULT: 2"


@pytest.mark.parametrize("as_logged_in_user, request_line", [
    (False, f"CreateProcessW user={LOCAL_SYSTEM} session=0"),
    (True, f"CreateProcessAsUserW user={ALICE} session=1"),
])
def test_without_an_environment_block_the_callers_is_inherited(alice_logged_in, as_logged_in_user,
                                                                request_line):
    alice_logged_in.fail("CreateEnvironmentBlock", 5)
    _quirr.launch_command_line_as_logged_in_user(PROGRAM, as_logged_in_user)
    assert alice_logged_in.requests() == [
        f"{request_line} flags=0x0 environment=caller's command_line={PROGRAM}"]


class TestCommandLineLimit:
    @pytest.mark.parametrize("command_line", [
        PROGRAM + " " + "x" * (32767 - len(PROGRAM) - 1),
        # Outside the BMP a character takes two UTF-16 code units.
        PROGRAM + " " + "\U0001F600" * ((32767 - len(PROGRAM) - 1) // 2),
    ], ids=["32767 code units", "surrogate pairs"])
    def test_accepted_up_to_32767_code_units(self, service, command_line):
        service.set_caller()
        _quirr.launch_command_line_as_logged_in_user(command_line, False)
        assert service.requests()[0].endswith("command_line=" + command_line)

    @pytest.mark.parametrize("command_line, given", [
        ("x" * 32768, 32768),
        ("x" * 40000, 40000),
        ("\U0001F600" * 16384, 32768),
    ])
    def test_refused_from_32768_code_units(self, service, command_line, given):
        for as_logged_in_user in (False, True):
            with pytest.raises(_quirr.bad_command_line_argument_error) as raised:
                _quirr.launch_command_line_as_logged_in_user(command_line, as_logged_in_user)
            assert str(raised.value) == LIMIT_MESSAGE + str(given)
        assert service.requests() == []

    @pytest.mark.parametrize("as_logged_in_user", [False, True])
    def test_a_nul_inside_is_refused_before_anything_starts(self, alice_logged_in, as_logged_in_user):
        with pytest.raises(ValueError) as raised:
            _quirr.launch_command_line_as_logged_in_user(PROGRAM + "\0 --ignored", as_logged_in_user)
        assert str(raised.value) == "embedded null character"
        assert alice_logged_in.requests() == []


class TestAsTheLoggedInUser:
    def test_starts_with_the_users_token_and_environment(self, alice_logged_in):
        pid = _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert alice_logged_in.requests() == [as_user_request(ALICE, 1)]
        assert pid == started_process_id(alice_logged_in, PROGRAM)

    def test_missing_program_is_an_os_error(self, alice_logged_in):
        with pytest.raises(OSError) as raised:
            _quirr.launch_command_line_as_logged_in_user("C:\\missing.exe", True)
        assert raised.value.winerror == -2147024894

    # sessions in enumeration order, the console session, explorer processes
    # as (pid, session, user); the user and session that get the process.
    SEARCHES = {
        "console first": (
            [(2, ACTIVE), (1, ACTIVE)], 1, [(1200, 2, BOB), (1300, 1, ALICE)], (ALICE, 1)),
        "inactive console": (
            [(1, CONNECTED), (2, ACTIVE)], 1, [(1300, 1, ALICE), (1200, 2, BOB)], (BOB, 2)),
        "console without explorer": (
            [(1, ACTIVE), (2, ACTIVE)], 1, [(1200, 2, BOB)], (BOB, 2)),
        "no console": (
            [(3, DISCONNECTED), (2, CONNECTED), (4, ACTIVE)], NO_CONSOLE,
            [(1100, 3, CAROL), (1200, 2, BOB), (1400, 4, ALICE)], (ALICE, 4)),
        "connected before disconnected": (
            [(3, DISCONNECTED), (2, CONNECTED)], NO_CONSOLE,
            [(1100, 3, CAROL), (1200, 2, BOB)], (BOB, 2)),
        "active session without explorer": (
            [(2, ACTIVE), (3, DISCONNECTED)], NO_CONSOLE, [(1100, 3, CAROL)], (CAROL, 3)),
        "first explorer of a session": (
            [(2, ACTIVE)], NO_CONSOLE, [(1500, 2, CAROL), (1200, 2, BOB)], (CAROL, 2)),
        # A terminal server: the one searched shell comes after 2,100 others
        # in the system's list, past what an array of 1,024 or 2,048 ids
        # holds.
        "more processes than a first array holds": (
            [(2, ACTIVE)], NO_CONSOLE,
            [(10000 + 4 * n, 3, BOB) for n in range(2100)] + [(1200, 2, CAROL)], (CAROL, 2)),
    }

    @pytest.mark.parametrize("sessions, console, explorers, expected", SEARCHES.values(),
                             ids=SEARCHES.keys())
    def test_whose_session_is_chosen(self, service, sessions, console, explorers, expected):
        service.set_sessions(sessions, console=console)
        for pid, session, user in explorers:
            service.add_process(pid, session, EXPLORER, user)
        _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert service.requests() == [as_user_request(*expected)]

    @pytest.mark.parametrize("image, is_shell", [
        ("\\Device\\HarddiskVolume3\\Windows\\EXPLORER.EXE", True),
        ("\\Device\\HarddiskVolume3\\Windows\\Explorer.exe", True),
        ("C:/Windows/explorer.exe", True),
        ("explorer.exe", True),
        ("\\Device\\HarddiskVolume3\\Windows\\explorer", False),
        ("\\Device\\HarddiskVolume3\\Tools\\myexplorer.exe", False),
        ("\\Device\\HarddiskVolume3\\explorer.exe\\run.exe", False),
    ])
    def test_what_counts_as_the_shell(self, service, image, is_shell):
        service.set_sessions([(1, ACTIVE)], console=1)
        service.add_process(1200, 1, image, ALICE)
        if is_shell:
            _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
            assert service.requests() == [as_user_request(ALICE, 1)]
        else:
            with pytest.raises(_quirr.explorer_process_pid_error):
                _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)

    @pytest.mark.parametrize("flags", [DENY_OPEN, NO_IMAGE_NAME])
    def test_processes_that_cannot_be_read_are_skipped(self, service, flags):
        service.set_sessions([(1, ACTIVE)], console=1)
        service.add_process(1100, 1, EXPLORER, BOB, flags=flags)
        service.add_process(1200, 1, EXPLORER, ALICE)
        _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert service.requests() == [as_user_request(ALICE, 1)]

    @pytest.mark.parametrize("sessions, explorers", [
        ([(1, ACTIVE)], []),
        ([(1, IDLE), (2, LISTEN)], [(1100, 1), (1200, 2)]),  # states that are never searched
    ], ids=["nobody logged in", "other states"])
    def test_nobody_logged_in(self, service, sessions, explorers):
        service.set_sessions(sessions, console=NO_CONSOLE)
        for pid, session in explorers:
            service.add_process(pid, session, EXPLORER, ALICE)
        with pytest.raises(_quirr.explorer_process_pid_error) as raised:
            _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        message = str(raised.value)
        prefix = "Failed to get explorer PID for current user or session: HRESULT: "
        assert message.startswith(prefix) and message[len(prefix):].isdigit()
        assert service.requests() == []

    def test_only_the_console_when_sessions_cannot_be_listed(self, service):
        service.set_sessions([(1, CONNECTED), (2, ACTIVE)], console=2)
        service.add_process(1200, 2, EXPLORER, BOB)
        service.fail("WTSEnumerateSessionsW", 5)
        _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert service.requests() == [as_user_request(BOB, 2)]

    @pytest.mark.parametrize("flags, point, code", [
        (DENY_TOKEN, None, 5),
        (0, "DuplicateTokenEx", 1314),
    ], ids=["token cannot be opened", "token cannot be duplicated"])
    def test_token_duplication_failure(self, service, flags, point, code):
        service.set_sessions([(1, ACTIVE)], console=1)
        service.add_process(1200, 1, EXPLORER, ALICE, flags=flags)
        if point:
            service.fail(point, code)
        with pytest.raises(_quirr.token_duplication_error) as raised:
            _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert str(raised.value) == f"Failed to duplicate token for explorer process: HRESULT: {code}"
        assert service.requests() == []

    def test_process_creation_failure_is_an_os_error(self, alice_logged_in):
        alice_logged_in.fail("CreateProcessAsUserW", 1314)
        with pytest.raises(OSError) as raised:
            _quirr.launch_command_line_as_logged_in_user(PROGRAM, True)
        assert raised.value.winerror == hresult(0x80070522)
