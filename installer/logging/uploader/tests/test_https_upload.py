"""One upload over HTTPS, through the system's TLS stack and certificate
store, against a loopback TLS server whose certificate authority exists only
for this test."""

import http.server
import ssl
import threading

import pytest

from vantile_testing import make_test_certificates, run_windows, to_windows_path, trust_root_certificate, windows_bin

PATTERN = r"^\d+-[0-9a-f]{4}-[0-9a-f]{8}$"
LOG_NAME = "1-3fa2-6760c9b1"
LOG_CONTENT = b"installer log bytes \x00\xff"


@pytest.fixture
def pki(tmp_path):
    """A test certificate authority and a server certificate it signed for
    localhost, made fresh for this run."""
    make_test_certificates(tmp_path, "localhost", "Vantile upload test CA")
    return tmp_path


class Recorder(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    received = []

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        Recorder.received.append((self.path, dict(self.headers), body))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *args):
        pass


@pytest.fixture
def tls_server(pki):
    Recorder.received = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pki / "server.pem", pki / "server.key")
    server.socket = context.wrap_socket(server.socket, server_side=True)
    # A client that refuses the certificate aborts the handshake: not news.
    server.handle_error = lambda request, address: None
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield server
    server.shutdown()
    server.server_close()


def probe(folder, url):
    done = run_windows(windows_bin("vantile_upload_probe.exe"),
                       [to_windows_path(folder), url, PATTERN, "20000"])
    assert done.returncode == 0, done.stderr
    return [line.split("\t") for line in done.stdout.splitlines()]


def test_upload_over_https_trusts_exactly_the_system_store(pki, tls_server, tmp_path):
    folder = tmp_path / "logs"
    folder.mkdir()
    (folder / LOG_NAME).write_bytes(LOG_CONTENT)
    url = f"https://localhost:{tls_server.server_address[1]}/installer/log"

    # Signed by an authority the system does not know: refused, nothing sent.
    lines = probe(folder, url)
    assert lines[-1] == ["uploaded", "1"]
    assert lines[0][:2] == ["outcome", LOG_NAME]
    assert lines[0][2].startswith("http transport error: "), lines
    assert Recorder.received == []

    trust_root_certificate("add", pki / "ca.der")
    try:
        lines = probe(folder, url)
    finally:
        trust_root_certificate("remove", pki / "ca.der")

    assert lines == [["outcome", LOG_NAME, "200"], ["uploaded", "1"]]
    assert len(Recorder.received) == 1
    path, headers, body = Recorder.received[0]
    assert path == "/installer/log"
    boundary = headers["Content-Type"].removeprefix("multipart/form-data; boundary=")
    assert len(boundary) == 65
    assert body == (f"--{boundary}\r\n"
                    'Content-Disposition: form-data; name="updater_id"\r\n\r\nprobe\r\n'
                    f"--{boundary}\r\n"
                    f'Content-Disposition: form-data; name="file"; filename="{LOG_NAME}"\r\n'
                    "Content-Type: application/octet-stream\r\n\r\n").encode() + LOG_CONTENT + \
        f"\r\n--{boundary}--\r\n".encode()
