"""VantileUpdateProxy32.exe (the x64 build) under Wine, against a COM local
server of our own registered for the updater's program ids."""

import pathlib
import subprocess

import pytest

from vantile_testing import WINE, run_windows, to_windows_path, windows_bin

PROXY = windows_bin("VantileUpdateProxy32.exe")
FAKE_UPDATER = windows_bin("update_proxy_fake_updater.exe")
APP_ID = "{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}"

LOCALE_USER_DEFAULT = 0x400
LOCALE_SYSTEM_DEFAULT = 0x800
DISPATCH_METHOD = 1
VT_BSTR = 8
CO_E_CLASSSTRING = -2147221005
DISP_E_EXCEPTION = -2147352567
E_ACCESSDENIED = -2147024891

USAGE = [
    "Usage: VantileUpdateProxy32.exe check /appid:<app_id> /vantiledata:<vantile_data> /installtype:<install_type>",
    "",
    "Trigger Omaha to check for an update for the given application id.",
    "A clean exit indicates Omaha performed the check but does not indicate the result",
    "",
    "<app_id>: The GUID of the application which we want to have an update check performed for",
    "<vantile_data>: Any additional vantile specific data which should be sent with the update check",
    "<install_type>: The way which Omaha is installed. Must be either 'user' or 'machine'",
    "",
    "Example: VantileUpdateProxy32.exe check /appid:{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864} /vantiledata: /installtype:machine",
    "",
]
ACTION_USAGE = ["Usage: VantileUpdateProxy32.exe <action>", "<action> is one of [check]"]


def fake_updater(*args):
    subprocess.run([WINE, str(FAKE_UPDATER), *args], check=True, capture_output=True, timeout=120)


class Updater:
    """The registered stand-in: what it is told to do and what it received."""

    def __init__(self, state_dir: pathlib.Path):
        self.state_dir = state_dir

    def behave(self, **behaviour):
        (self.state_dir / "behaviour.txt").write_text("".join(f"{k}={v}\n" for k, v in behaviour.items()))
        (self.state_dir / "calls.txt").unlink(missing_ok=True)

    def calls(self):
        """The calls received, each a dict of its fields."""
        path = self.state_dir / "calls.txt"
        calls = []
        for line in path.read_text(encoding="utf-8").splitlines() if path.exists() else []:
            key, _, value = line.partition("=")
            if key == "call":
                calls.append({})
            calls[-1][key] = value.replace("\\n", "\n").replace("\\r", "\r").replace("\\\\", "\\")
        return calls


@pytest.fixture(scope="module")
def updater(tmp_path_factory):
    state_dir = tmp_path_factory.mktemp("updater")
    fake_updater("register", to_windows_path(state_dir))
    yield Updater(state_dir)
    fake_updater("unregister")


# Wine reads its own command line in the locale's character set.
UTF8_LOCALE = {"LC_ALL": "C.UTF-8"}


def run_proxy(*args):
    done = run_windows(PROXY, args, env=UTF8_LOCALE, timeout=120)
    return done.signed_returncode, done.stdout.splitlines()


def check_args(install_type="user", data="abc"):
    return ["check", f"/appid:{APP_ID}", f"/vantiledata:{data}", f"/installtype:{install_type}"]


def started_lines(data, program_id):
    return [
        "Running check for update command",
        f"Invoking update check for appid = '{APP_ID}' vantiledata = '{data}'",
        f"Using programId  = {program_id}",
    ]


@pytest.mark.parametrize("install_type, label", [("user", "User"), ("machine", "Machine")])
def test_check_calls_request_update_check_with_app_id_then_data(updater, install_type, label):
    updater.behave()
    data = "channel=beta; \u00e9t\u00e9 \u4e2d"
    code, lines = run_proxy(*check_args(install_type, data))

    assert code == 0
    assert lines == started_lines(data, "VantileUpdate.Update3Web" + label) + [
        "Done running check for update. Succeeded = 0"
    ]
    create, names, invoke = updater.calls()
    assert create == {"call": "create", "class": label}
    assert names == {"call": "names", "class": label, "lcid": str(LOCALE_USER_DEFAULT), "count": "1",
                     "name": "requestUpdateCheck"}
    # Automation passes arguments last first: the product data is rgvarg[0].
    assert invoke == {
        "call": "invoke", "class": label, "dispid": "7", "lcid": str(LOCALE_SYSTEM_DEFAULT),
        "flags": str(DISPATCH_METHOD), "args": "2", "named": "0",
        "arg0.vt": str(VT_BSTR), "arg0": data, "arg1.vt": str(VT_BSTR), "arg1": APP_ID,
    }


def test_positive_success_code_exits_with_zero(updater):
    updater.behave(invoke_hresult=1)  # S_FALSE
    code, lines = run_proxy(*check_args())
    assert code == 0
    assert lines[-1] == "Done running check for update. Succeeded = 0"


def test_empty_product_data_is_sent_as_an_empty_string(updater):
    updater.behave()
    code, _ = run_proxy("check", f"/appid:{APP_ID}", "/vantiledata", "/installtype:user")
    assert code == 0
    invoke = updater.calls()[-1]
    assert (invoke["arg0.vt"], invoke["arg0"], invoke["arg1"]) == (str(VT_BSTR), "", APP_ID)


@pytest.mark.parametrize(
    "behaviour, failure_lines, exit_code",
    [
        # the updater's method raised: the exception record comes back
        ({"invoke_hresult": "0x80020009", "scode": "0x80070005", "wcode": "65534"},
         ["Error occurred while invoking requestUpdateCheck. hr = -2147352567",
          "Error scode: -2147024891", "Error wcode: 65534"], DISP_E_EXCEPTION),
        # a failure without an exception record
        ({"invoke_hresult": "0x80004005"},
         ["Error occurred while invoking requestUpdateCheck. hr = -2147467259",
          "Error scode: 0", "Error wcode: 0"], -2147467259),
        ({"names_hresult": "0x80020006"},
         ["Could not find id of function to call. HRESULT = -2147352570"], -2147352570),
        ({"create_hresult": "0x80070005"},
         ["Failed to create instance with class id. HRESULT = -2147024891"], E_ACCESSDENIED),
    ],
    ids=["invoke-with-exception-record", "invoke-without-exception-record", "unknown-name", "create-refused"],
)
def test_com_failure_is_printed_and_becomes_the_exit_code(updater, behaviour, failure_lines, exit_code):
    updater.behave(**behaviour)
    code, lines = run_proxy(*check_args("machine"))
    assert code == exit_code
    assert lines == started_lines("abc", "VantileUpdate.Update3WebMachine") + failure_lines + [
        f"Done running check for update. Succeeded = {exit_code}"
    ]


def test_unregistered_program_id_exits_with_co_e_classstring(updater):
    fake_updater("unregister")
    try:
        code, lines = run_proxy(*check_args())
    finally:
        fake_updater("register", to_windows_path(updater.state_dir))
    assert code == CO_E_CLASSSTRING
    assert lines == started_lines("abc", "VantileUpdate.Update3WebUser") + [
        f"Unable to get class id from program id. HRESULT = {CO_E_CLASSSTRING}",
        f"Done running check for update. Succeeded = {CO_E_CLASSSTRING}",
    ]


def test_argument_with_a_line_break_is_skipped(updater):
    updater.behave()
    code, lines = run_proxy("check", f"/appid:{APP_ID}", "/vantiledata:first\nline", "/vantiledata:second",
                            "/installtype:user")
    assert code == 0
    assert lines[:2] == ["Skipping argument parsing for /vantiledata:first", "line"]
    assert updater.calls()[-1]["arg0"] == "second"


@pytest.mark.parametrize(
    "args, exit_code, expected",
    [
        ([], 102, ["Missing required <action>"] + ACTION_USAGE),
        (["Check"] + check_args()[1:], 104, ["No matching action handler was found for 'Check'"] + ACTION_USAGE),
        (["CHECK"], 104, ["No matching action handler was found for 'CHECK'"] + ACTION_USAGE),
        (["check"], 103,
         ["Invalid arguments for 'check' action.", "Errors:", "- Missing required argument 'appid'", ""] + USAGE),
        (["check", f"/appid:{APP_ID}", "/installtype:user"], 103,
         ["Invalid arguments for 'check' action.", "Errors:", "- Missing required argument 'vantiledata'", ""]
         + USAGE),
        (check_args("Machine"), 103,
         ["Invalid arguments for 'check' action.", "Errors:", "- installtype must be either 'user' or 'machine'", ""]
         + USAGE),
        (["check", "appid:x", f"/appid:{APP_ID}", "/vantiledata:", "/installtype:"], 103,
         ["Skipping argument parsing for appid:x", "Invalid arguments for 'check' action.", "Errors:",
          "- installtype must be either 'user' or 'machine'", ""] + USAGE),
    ],
    ids=["no-arguments", "Check", "CHECK", "check-alone", "no-data", "capital-install-type", "not-named"],
)
def test_command_line_errors(updater, args, exit_code, expected):
    updater.behave()
    code, lines = run_proxy(*args)
    assert (code, lines) == (exit_code, expected)
    assert updater.calls() == []


def test_output_is_utf8_with_windows_line_ends(updater):
    updater.behave()
    done = run_windows(PROXY, ["Ch\u00e9ck"], env=UTF8_LOCALE, timeout=120)
    assert done.returncode == 104
    assert done.stdout.startswith("No matching action handler was found for 'Ch\u00e9ck'\r\n")
