"""Helpers for the Python tests: where the build is, running Windows
programs under Wine with their full exit codes, and certificate authorities
that the Wine prefix trusts only for a test."""

import dataclasses
import os
import pathlib
import subprocess
import tempfile

SOURCE_DIR = pathlib.Path(os.environ.get("VANTILE_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
WINE = os.environ.get("VANTILE_WINE", str(SOURCE_DIR / "scripts" / "wine"))
# The prefix scripts/wine runs programs in.
WINE_PREFIX = pathlib.Path(os.environ.get("VANTILE_WINEPREFIX", SOURCE_DIR / "build" / "wineprefix"))


def windows_build_dir() -> pathlib.Path:
    """The x64 Windows build tree, wherever the test itself is registered."""
    return SOURCE_DIR / "build" / "windows"


def windows_bin(name: str) -> pathlib.Path:
    return windows_build_dir() / "bin" / name


def to_windows_path(path) -> str:
    """The path Wine gives a Linux path through its Z: drive."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


@dataclasses.dataclass
class Completed:
    returncode: int  # the full 32-bit Windows exit code, as unsigned
    stdout: str
    stderr: str

    @property
    def signed_returncode(self) -> int:
        return self.returncode - (1 << 32) if self.returncode >= 1 << 31 else self.returncode


def run_windows(program, args=(), cwd=None, env=None, timeout=120, no_std_handles=False) -> Completed:
    """Runs a Windows program under Wine and returns its full exit code and
    its output (decoded as UTF-8, undecodable bytes replaced)."""
    with tempfile.TemporaryDirectory() as scratch:
        code_file = pathlib.Path(scratch) / "exit-code"
        command = [WINE, str(windows_bin("vantile_run_child.exe")), to_windows_path(code_file)]
        if no_std_handles:
            command.append("--no-std-handles")
        command += [str(program), *map(str, args)]
        full_env = dict(os.environ)
        if env:
            full_env.update(env)
        done = subprocess.run(command, cwd=cwd, env=full_env, capture_output=True, timeout=timeout)
        text = code_file.read_text().strip() if code_file.exists() else ""
        if not text:
            raise RuntimeError(f"no exit code recorded; runner said: {done.stderr!r}")
        return Completed(int(text), done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"))


def make_test_certificates(folder: pathlib.Path, host: str, authority: str) -> None:
    """A certificate authority with the common name `authority` (ca.key,
    ca.pem, and ca.der for trust_root_certificate) and a server certificate
    for `host` that it signed (server.key, server.pem), made fresh in folder.
    The host goes in as a DNS name: Wine matches certificates against DNS
    names only."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", "ca.key",
            "-out", "ca.pem", "-subj", f"/CN={authority}",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("x509", "-in", "ca.pem", "-outform", "der", "-out", "ca.der")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", f"/CN={host}")
    (folder / "server.ext").write_text(
        f"subjectAltName=DNS:{host}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "server.ext", "-out", "server.pem")


def trust_root_certificate(action: str, certificate) -> None:
    """Adds ("add") or removes ("remove") a DER certificate authority in the
    Wine prefix's trusted root store."""
    done = run_windows(windows_bin("vantile_trust_root_certificate.exe"), [action, to_windows_path(certificate)])
    if done.returncode != 0:
        raise RuntimeError(f"cannot {action} the certificate authority {certificate}: {done.stderr}")
