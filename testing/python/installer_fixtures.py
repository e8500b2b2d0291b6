"""The installer's road under Wine, shared by its end-to-end tests and by
scripts/demo: an installer folder as a download would leave it, the log
endpoint played on loopback, the updater's registry values, and the records
of a compressed installer log.

The log endpoint: the installer uploads to https://<log_upload_host>/
installer/log, the host fixed at build time. Wine's WinHTTP honours the
http_proxy variable, so the installer under test is pointed at a loopback
proxy that accepts the CONNECT for that host and answers the TLS inside it
itself, with a certificate for the host signed by a certificate authority
made for the occasion and trusted in the Wine prefix only while the endpoint
runs. The installer is the one that ships, unchanged."""

import dataclasses
import os
import pathlib
import re
import shutil
import socketserver
import ssl
import subprocess
import tempfile
import threading
import time
import zipfile
import zlib

from vantile_testing import (WINE, make_test_certificates, to_windows_path, trust_root_certificate, windows_bin,
                             windows_build_dir)

APP_ARCHIVE = "Vantile_app_311.2.7804.x64.zip"
UNZIPPER = "VantileUnzipper_311.2.7804.x64.exe"
INSTALLER = "VantileInstaller.exe"
UPDATE_KEY = r"Software\VantileUpdate"
UID_KEY = UPDATE_KEY + r"\Update"
CLIENT_STATE_KEY = UID_KEY + r"\ClientState\{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}"
HIVES = {"USER": "HKCU", "MACHINE": "HKLM"}

# A line of the default event logger: "09:05:03.042 INFO main          [file:line] ...".
EVENT_LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d{3} (CRIT|ERRO|WARN|INFO|DEBG|TRCE) ")
# A line of the installer log: "Jan 07 09:05:03.042 INFO message, key: value".
LOG_LINE = re.compile(r"^[A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d\.\d{3} (CRIT|ERRO|WARN|INFO|DEBG|TRCE) (.*)$")


def log_upload_host() -> str:
    """The build's log_upload_host setting."""
    if "VANTILE_LOG_UPLOAD_HOST" in os.environ:
        return os.environ["VANTILE_LOG_UPLOAD_HOST"]
    cache = (windows_build_dir() / "CMakeCache.txt").read_text()
    return re.search(r"^log_upload_host:STRING=(.*)$", cache, re.M).group(1)


# --- the installer folder ------------------------------------------------------------------

def make_app_archive(path: pathlib.Path, client_installer: pathlib.Path) -> None:
    """The application archive: the client's installer as app/Vantile.exe."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.write(client_installer, "app/Vantile.exe")
        archive.writestr("app/README.txt", "The Vantile client, as the installer unpacks it.\n")


def prepare_installer_folder(folder: pathlib.Path, archive: bool = True) -> pathlib.Path:
    """A download folder: the installer, the extractor under its shipped name
    and the application archive (with the test client installer inside).
    Without the archive, the client installer is put in place unpacked."""
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(windows_bin(INSTALLER), folder / INSTALLER)
    shutil.copy(windows_bin("VantileUnzipper.exe"), folder / UNZIPPER)
    client = windows_bin("vantile_test_client_installer.exe")
    if archive:
        make_app_archive(folder / APP_ARCHIVE, client)
    else:
        (folder / "app").mkdir(exist_ok=True)
        shutil.copy(client, folder / "app" / "Vantile.exe")
    return folder / INSTALLER


def client_environment(report: pathlib.Path, exit_code: int = 3) -> dict:
    """What the test client installer records into and exits with."""
    return {"VANTILE_TEST_CLIENT_REPORT": to_windows_path(report), "VANTILE_TEST_CLIENT_EXIT_CODE": str(exit_code)}


def read_client_report(report: pathlib.Path):
    """(working directory, arguments) the client installer was started with,
    or None when it never ran."""
    if not report.exists():
        return None
    parts = report.read_bytes().decode("utf-8").split("\0")[:-1]
    return parts[0], parts[1:]


@dataclasses.dataclass
class Printed:
    """What a run printed, its own lines apart from the default event
    logger's (the extractor's and the trace worker's records)."""
    out: list
    err: list
    events: list


def split_output(stdout: str, stderr: str) -> Printed:
    out, err, events = [], [], []
    for line in stdout.splitlines():
        (events if EVENT_LINE.match(line) else out).append(line)
    for line in stderr.splitlines():
        (events if EVENT_LINE.match(line) else err).append(line)
    return Printed(out, err, events)


# --- Wine ----------------------------------------------------------------------------------

# Wine's own launcher, not the tool, prints this when it fails to start a
# built-in program (seen once under heavy load); such a start is tried again.
_LAUNCH_FAILURE = "ShellExecuteEx failed"


def wine(*args, check=True) -> subprocess.CompletedProcess:
    """Runs one of Wine's own tools (reg, cmd, winepath) in the test prefix."""
    for attempt in range(3):
        done = subprocess.run([WINE, *args], capture_output=True, text=True, errors="replace",
                              stdin=subprocess.DEVNULL)
        if done.returncode == 0 or _LAUNCH_FAILURE not in done.stdout + done.stderr:
            break
        time.sleep(0.5 * (attempt + 1))
    if check:
        done.check_returncode()
    return done


def linux_path(windows_path: str) -> pathlib.Path:
    return pathlib.Path(wine("winepath", "-u", windows_path).stdout.strip())


def windows_temp_folder() -> str:
    """The Wine user's temporary folder, C:\\users\\<name>\\Temp."""
    return wine("cmd", "/c", "echo %TEMP%").stdout.strip()


# --- the registry --------------------------------------------------------------------------

_REG_LINE = re.compile(r"^    (.+?)    (REG_[A-Z_]+)(?:    (.*))?$")


def registry_values(install_type: str, key: str):
    """The values of a key in the 32-bit view of the install type's hive as
    {name: text or number}, or None when the key does not exist."""
    done = wine("reg", "query", f"{HIVES[install_type]}\\{key}", "/reg:32", check=False)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.splitlines():
        match = _REG_LINE.match(line)
        if match:
            name, kind, data = match.group(1), match.group(2), match.group(3) or ""
            values[name] = int(data, 16) if kind == "REG_DWORD" else data
    return values


def set_registry_string(install_type: str, key: str, name: str, text: str) -> None:
    wine("reg", "add", f"{HIVES[install_type]}\\{key}", "/v", name, "/t", "REG_SZ", "/d", text, "/f", "/reg:32")


def delete_registry_tree(install_type: str, key: str) -> None:
    wine("reg", "delete", f"{HIVES[install_type]}\\{key}", "/f", "/reg:32", check=False)


# --- the installer log ---------------------------------------------------------------------

def installer_log_text(data: bytes) -> str:
    """An installer log file's text: zlib streams one after the other."""
    text = b""
    while data:
        stream = zlib.decompressobj()
        text += stream.decompress(data) + stream.flush()
        if not stream.eof:
            raise ValueError("installer log ends inside a compressed stream")
        data = stream.unused_data
    return text.decode("utf-8")


def installer_log_records(data: bytes) -> list:
    """The records of an installer log without their time stamps:
    "INFO message, key: value"."""
    records = []
    for line in installer_log_text(data).splitlines():
        match = LOG_LINE.match(line)
        if not match:
            raise ValueError(f"not an installer log line: {line!r}")
        records.append(f"{match.group(1)} {match.group(2)}")
    return records


# --- the log endpoint ----------------------------------------------------------------------

@dataclasses.dataclass
class Upload:
    tunnel: str        # the CONNECT target, host:port
    method: str
    target: str
    headers: dict      # names in lower case
    updater_id: str
    file_name: str
    content: bytes


def _parse_multipart(content_type: str, body: bytes):
    boundary = content_type.split("boundary=", 1)[1].encode()
    fields = {}
    for part in body.split(b"--" + boundary)[1:-1]:
        head, _, value = part[2:].partition(b"\r\n\r\n")
        disposition = head.decode().split("\r\n")[0]
        name = re.search(r'name="([^"]*)"', disposition).group(1)
        file_name = re.search(r'filename="([^"]*)"', disposition)
        fields[name] = (file_name.group(1) if file_name else None, value[:-2])
    return fields


class _TunnelHandler(socketserver.BaseRequestHandler):
    def handle(self):
        endpoint = self.server.endpoint
        connection = self.request
        connection.settimeout(120)
        head = b""
        # Byte by byte: what follows the CONNECT head is the client's TLS hello.
        while not head.endswith(b"\r\n\r\n"):
            byte = connection.recv(1)
            if not byte:
                return
            head += byte
        method, tunnel, _ = head.split(b"\r\n", 1)[0].decode().split(" ", 2)
        if method != "CONNECT":
            connection.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        try:
            tls = endpoint.tls.wrap_socket(connection, server_side=True)
            reader = tls.makefile("rb")
            while self._serve_one(endpoint, tunnel, reader, tls):
                pass
        except (OSError, ssl.SSLError):
            pass  # the installer went away, or refused the certificate

    @staticmethod
    def _serve_one(endpoint, tunnel, reader, tls) -> bool:
        request_line = reader.readline()
        if not request_line:
            return False
        method, target, _ = request_line.decode().split(" ", 2)
        headers = {}
        while True:
            line = reader.readline()
            if line in (b"\r\n", b""):
                break
            name, _, value = line.decode().partition(":")
            headers[name.strip().lower()] = value.strip()
        body = reader.read(int(headers.get("content-length", "0")))
        fields = _parse_multipart(headers.get("content-type", "boundary=-"), body)
        updater_id = fields.get("updater_id", (None, b""))[1].decode()
        file_name, content = fields.get("file", ("", b""))
        with endpoint.lock:
            endpoint.uploads.append(Upload(tunnel, method, target, headers, updater_id, file_name, content))
            stall = endpoint.stall_body is not None and endpoint.stall_body(file_name)
        head = b"HTTP/1.1 200 OK\r\nContent-Length: 8\r\nContent-Type: text/plain\r\n\r\n"
        if stall:
            # The head, then silence until the client gives up (or the
            # connection's own time-out passes).
            tls.sendall(head)
            reader.read(1)
            return False
        tls.sendall(head + b"received")
        return True


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


class LogEndpoint:
    """The log endpoint on loopback (see the module's text). Use as a
    context manager; environment() gives what the installer's process needs
    to reach it."""

    def __init__(self, host: str = None):
        self.host = host or log_upload_host()
        self.uploads = []
        # file name -> bool: which uploads get their answer's head and then
        # no body at all.
        self.stall_body = None
        self.lock = threading.Lock()
        self._scratch = None
        self._server = None

    def __enter__(self):
        self._scratch = tempfile.TemporaryDirectory(prefix="vantile-log-endpoint-")
        pki = pathlib.Path(self._scratch.name)
        name = self.host.rsplit(":", 1)[0] if re.search(r":\d+$", self.host) else self.host
        make_test_certificates(pki, name, "Vantile log endpoint stand-in CA")
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(pki / "server.pem", pki / "server.key")

        self._server = _Server(("127.0.0.1", 0), _TunnelHandler)
        self._server.endpoint = self
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        trust_root_certificate("add", pki / "ca.der")
        return self

    def __exit__(self, *exc):
        try:
            trust_root_certificate("remove", pathlib.Path(self._scratch.name) / "ca.der")
        finally:
            self._server.shutdown()
            self._server.server_close()
            self._scratch.cleanup()

    @property
    def port(self) -> int:
        return self._server.server_address[1]

    def environment(self) -> dict:
        return {"http_proxy": f"http://127.0.0.1:{self.port}"}

    def take_uploads(self) -> list:
        with self.lock:
            uploads, self.uploads = self.uploads, []
        return uploads
