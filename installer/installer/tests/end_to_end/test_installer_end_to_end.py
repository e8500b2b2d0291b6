"""VantileInstaller.exe on its whole road under Wine: started from a
download folder that holds the real extractor and an application archive
with our client installer inside, it leaves its exit code, its printed
lines, the updater's registry values, the client's command line, and an
installer log that reaches the (loopback) log endpoint."""

import pathlib
import re
import shutil
import subprocess
import time
import urllib.parse

import pytest

from installer_fixtures import (APP_ARCHIVE, CLIENT_STATE_KEY, UID_KEY, UNZIPPER, UPDATE_KEY, LogEndpoint,
                                client_environment, delete_registry_tree, installer_log_records, linux_path,
                                prepare_installer_folder, read_client_report, registry_values, set_registry_string,
                                split_output, windows_temp_folder)
from vantile_testing import WINE, run_windows, to_windows_path, windows_bin

MUTEX = "NSIS_INSTALL_MUTEX_Vantile"
UNKNOWN_ERROR = ("Installation failed with an unknown error (Error code: {}). "
                 "See the link below for instructions to perform an advanced reinstall.")
ALREADY_RUNNING = ("Another installer is already running. "
                   "Restart your computer and then try running the installer again.")
EXTRACT_FAILED = "Unable to extract the application files."
MISSING_INSTALL_TYPE = ("Error: failed to parse arguments: must provide install type through /InstallType "
                        "argument or VantileUpdateIsMachine environment variable")


def argument_list(args):
    return "[" + ", ".join('"' + a.replace("\\", "\\\\").replace('"', '\\"') + '"' for a in args) + "]"


@pytest.fixture(scope="module")
def endpoint():
    with LogEndpoint() as running:
        yield running


@pytest.fixture(scope="module")
def wine_temp():
    return windows_temp_folder()


class Road:
    """One install from a fresh download folder, with the machine's installer
    state (log folder, updater keys, uploads) cleared first."""

    def __init__(self, scratch: pathlib.Path, endpoint: LogEndpoint, wine_temp: str):
        self.scratch = scratch
        self.endpoint = endpoint
        self.download = scratch / "download"
        self.report = scratch / "client-report"
        self.log_folder_text = wine_temp + "\\Vantile"
        self.log_folder = linux_path(self.log_folder_text)
        self.profile = wine_temp.rsplit("\\", 1)[0]
        self.clear()

    def clear(self):
        self.endpoint.stall_body = None
        if self.log_folder.is_dir():
            shutil.rmtree(self.log_folder)
        elif self.log_folder.exists():
            self.log_folder.unlink()
        for hive in ("USER", "MACHINE"):
            delete_registry_tree(hive, UPDATE_KEY)
        self.endpoint.take_uploads()

    def prepare(self, archive=True):
        self.installer = prepare_installer_folder(self.download, archive=archive)
        return self

    def path(self, *parts) -> str:
        return to_windows_path(self.download.joinpath(*parts))

    def run(self, args, client_exit_code=3, env=None, no_std_handles=False, timeout=120):
        environment = {**self.endpoint.environment(), **client_environment(self.report, client_exit_code),
                       "LANG": "en_US.UTF-8", **(env or {})}
        # Started from elsewhere: the client installer inherits this folder.
        done = run_windows(self.installer, args, cwd=self.scratch, env=environment, no_std_handles=no_std_handles,
                           timeout=timeout)
        self.exit_code = done.returncode
        self.printed = split_output(done.stdout, done.stderr)
        self.client = read_client_report(self.report)
        self.uploads = self.endpoint.take_uploads()
        return self

    def upload_lines(self, names):
        """The lines of pruning and uploading one family whose files are names."""
        return (["Number of files pruned: 0"] + [f"Upload succeeded for {name}: 200" for name in names] +
                [f"Number of files uploaded: {len(names)}"])

    def installer_log(self):
        """The records of the one installer log that was uploaded."""
        logs = [upload for upload in self.uploads if not upload.file_name.startswith("vnt_trace_")]
        assert len(logs) == 1, [upload.file_name for upload in self.uploads]
        return installer_log_records(logs[0].content)


@pytest.fixture
def road(tmp_path, endpoint, wine_temp):
    road = Road(tmp_path, endpoint, wine_temp)
    yield road
    road.clear()


def test_machine_install_succeeds_and_its_logs_reach_the_endpoint(road):
    set_registry_string("MACHINE", UID_KEY, "uid", "machine-uid-7")
    road.prepare().run(["/InstallType:MACHINE"],
                       env={"VANTILE_TEST_TRACE_RECORDS": "1a2b:bootstrap says hello|7:second record"})

    assert road.exit_code == 0
    install_dir = r"C:\Program Files (x86)\Vantile\Client"
    client_args = ["/install", "/InstallType:MACHINE", f"/InstallDir:{install_dir}", "/KillEveryone:YES",
                   "/IsAutoUpdate:NO"]
    assert road.client == (to_windows_path(road.scratch), client_args)
    assert linux_path(install_dir).is_dir()
    assert registry_values("MACHINE", CLIENT_STATE_KEY) is None

    # One request per file, to the build's endpoint, each with the updater id.
    assert len(road.uploads) == 2
    for upload in road.uploads:
        assert upload.method == "POST"
        assert upload.tunnel == road.endpoint.host + ("" if ":" in road.endpoint.host else ":443")
        assert urllib.parse.urlsplit(upload.target).path == "/installer/log"
        assert upload.updater_id == "machine-uid-7"
    log_name = next(u.file_name for u in road.uploads if not u.file_name.startswith("vnt_trace_"))
    trace = next(u for u in road.uploads if u.file_name.startswith("vnt_trace_"))
    assert trace.content == b"(1a2b): bootstrap says hello\r\n(7): second record\r\n"

    assert road.printed.out == ([f"Logging to folder: {road.log_folder_text}",
                                 "Uploading using the updater id: machine-uid-7"] +
                                road.upload_lines([log_name]) + road.upload_lines([trace.file_name]))
    assert road.printed.err == []
    # The extractor logs through the default event logger, onto our stdout.
    assert any("Successfully extracted" in line for line in road.printed.events)

    client = road.path("app", "Vantile.exe")
    assert road.installer_log() == [
        f"INFO extracting application archive, unzipper: {road.path(UNZIPPER)}, archive: {road.path(APP_ARCHIVE)}, "
        f"target: {road.path()}",
        "INFO extraction completed successfully",
        f"INFO running Vantile install, path: {client}, args: {argument_list(client_args)}",
        f"INFO Vantile install command finished, path: {client}, status: exit code: 3",
    ]
    # What was sent is deleted.
    assert list(road.log_folder.iterdir()) == []


@pytest.mark.parametrize("code", [1602, 0])
def test_failed_client_install_passes_its_code_on(road, code):
    road.prepare().run(["/InstallType:USER", "/IsAutoUpdate:YES", '--installerdata="source=web page"',
                        "--channel-id="], client_exit_code=code)

    client = road.path("app", "Vantile.exe")
    assert road.exit_code == code
    assert road.printed.err == [f"Error: Vantile install failed: {client} exited with exit code: {code}"]
    assert road.client[1] == ["/install", "/InstallType:USER",
                              f"/InstallDir:{road.profile}\\AppData\\Roaming\\Vantile\\bin", "/KillEveryone:YES",
                              "/IsAutoUpdate:YES", "/InstallerData:source=web page", "/ChannelId:"]
    assert registry_values("USER", CLIENT_STATE_KEY) == {
        "InstallerResult": 1, "InstallerError": code, "InstallerResultUIString": UNKNOWN_ERROR.format(code)}
    assert road.printed.out[1] == "Uploading using the updater id: unknown"
    assert road.uploads[0].updater_id == "unknown"
    assert road.installer_log()[-3:] == [
        f"INFO Vantile install command finished, path: {client}, status: exit code: {code}",
        f"ERRO Vantile install failed, path: {client}, status: exit code: {code}",
        f"INFO wrote install error to registry, key: {CLIENT_STATE_KEY}, code: {code}",
    ]


def test_client_installers_own_message_is_left_alone(road):
    own = "The client's installer explains the failure itself."
    set_registry_string("MACHINE", CLIENT_STATE_KEY, "InstallerResultUIString", own)
    road.prepare().run([], client_exit_code=1602, env={"VantileUpdateIsMachine": "1"})

    assert road.exit_code == 1602
    assert road.client[1][1] == "/InstallType:MACHINE"
    assert registry_values("MACHINE", CLIENT_STATE_KEY) == {"InstallerResultUIString": own}
    assert road.installer_log()[-1].startswith("ERRO Vantile install failed, ")


def test_failed_extraction_leaves_its_code_and_message(road):
    road.prepare()
    (road.download / APP_ARCHIVE).write_bytes(b"this is not a ZIP archive")
    road.run(["/InstallType:USER"])

    unzipper = road.path(UNZIPPER)
    assert road.exit_code == 1006
    assert road.client is None
    # The extractor's own line comes first, on the standard error it inherited.
    assert road.printed.err[0].startswith("Error: Failed to open ZIP archive: ")
    assert road.printed.err[1:] == [
        f"Error: failed to extract application archive: {unzipper} exited with exit code: 2"]
    assert registry_values("USER", CLIENT_STATE_KEY) == {
        "InstallerResult": 1, "InstallerError": 1006, "InstallerResultUIString": EXTRACT_FAILED}
    assert road.installer_log()[1:] == [
        f"ERRO unzipper failed, path: {unzipper}, status: exit code: 2",
        f"INFO wrote install error to registry, key: {CLIENT_STATE_KEY}, code: 1006",
    ]


def test_missing_archive_skips_extraction(road):
    road.prepare(archive=False).run(["/InstallType:USER"])

    assert road.exit_code == 0
    assert road.client is not None
    assert not any("xtract" in line for line in road.printed.events)
    records = road.installer_log()
    assert [record.split(",")[0] for record in records] == [
        "INFO running Vantile install", "INFO Vantile install command finished"]


@pytest.mark.parametrize("omaha4", [True, False])
def test_another_installer_holding_the_mutex(road, omaha4):
    road.prepare()
    holder = subprocess.Popen([WINE, str(windows_bin("vantile_test_mutex_holder.exe")), MUTEX],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert holder.stdout.readline().strip() == "holding"
        road.run(["/InstallType:MACHINE"] + (["/Omaha4"] if omaha4 else []))
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)

    assert road.client is None
    assert road.printed.err == [f"Error: another installer is already running (omaha4={str(omaha4).lower()})"]
    if omaha4:
        # The updater retries by itself: no result values, nothing logged.
        assert road.exit_code == 1618
        assert registry_values("MACHINE", CLIENT_STATE_KEY) is None
        assert road.uploads == []
        assert road.printed.out[2:] == road.upload_lines([]) * 2
    else:
        assert road.exit_code == 1005
        assert registry_values("MACHINE", CLIENT_STATE_KEY) == {
            "InstallerResult": 1, "InstallerError": 1005, "InstallerResultUIString": ALREADY_RUNNING}
        assert road.installer_log() == [
            f"INFO wrote install error to registry, key: {CLIENT_STATE_KEY}, code: 1005"]


def test_missing_install_type_stops_before_logging(road):
    road.prepare().run(["/IsAutoUpdate:YES"])

    assert road.exit_code == 1
    assert road.printed.out == [f"Logging to folder: {road.log_folder_text}"]
    assert road.printed.err == [MISSING_INSTALL_TYPE]
    assert road.printed.events == []
    assert road.client is None
    assert road.uploads == []
    assert not road.log_folder.exists()


def test_install_runs_without_its_log_when_the_log_folder_cannot_be_made(road):
    road.log_folder.write_text("a file where the log folder belongs")
    road.prepare().run(["/InstallType:USER"])

    assert road.exit_code == 0
    assert road.client is not None
    assert road.uploads == []
    err = road.printed.err
    assert len(err) == 5, err
    assert err[0].startswith("Warning: failed to initialize logging: create installer log directory: ")
    for family in (1, 3):
        assert err[family].startswith(f"Warning: failed to read log directory {road.log_folder_text}: ")
        assert err[family + 1].startswith(
            f"Warning: failed to upload logs: failed to read directory {road.log_folder_text}: ")
    # The run's records went to the default event logger instead, from the
    # thread the start-up named.
    run_records = [line for line in road.printed.events if "installer/install_run.cpp" in line]
    assert [re.sub(r"^\S+ (\w+) (\S+) +\[[^]]+\] ([^,]*)(,.*)?$", r"\1 \2 \3", line) for line in run_records] == [
        "INFO main extracting application archive", "INFO main extraction completed successfully",
        "INFO main running Vantile install", "INFO main Vantile install command finished"]


def test_install_runs_without_standard_handles(road):
    road.prepare().run(["/InstallType:USER"], no_std_handles=True)

    assert road.exit_code == 0
    assert road.printed == split_output("", "")
    assert road.client is not None
    assert road.installer_log()[-1].endswith("status: exit code: 3")


def test_endpoint_that_stalls_the_body_does_not_hold_the_exit(road):
    # The installer log's answer stops after its head; the installer gives
    # up on the body after its 60 s bound and exits with the install's own
    # code, keeping that log for a later run. The trace log goes through.
    road.endpoint.stall_body = lambda file_name: not file_name.startswith("vnt_trace_")
    road.prepare()
    started = time.monotonic()
    road.run(["/InstallType:USER"], client_exit_code=1602, env={"VANTILE_TEST_TRACE_RECORDS": "1:hello"},
             timeout=300)
    took = time.monotonic() - started

    assert road.exit_code == 1602
    assert 60 <= took < 60 + 30, took
    log_name = next(u.file_name for u in road.uploads if not u.file_name.startswith("vnt_trace_"))
    trace_name = next(u.file_name for u in road.uploads if u.file_name.startswith("vnt_trace_"))
    failed = [line for line in road.printed.out if line.startswith("Upload failed for ")]
    assert failed == [f"Upload failed for {log_name}: http transport error: error reading response body: "
                      "The operation timed out (os error 12002)"]
    assert f"Upload succeeded for {trace_name}: 200" in road.printed.out
    assert [path.name for path in road.log_folder.iterdir()] == [log_name]
