"""Helpers for the extension modules' pytest suites: reaching a stand-in
library's test hooks, catching what reaches sys.unraisablehook, waiting for
library threads, and running code in a fresh interpreter."""

import ctypes
import os
import subprocess
import sys
import threading
import time


def load_library(path, signatures: dict) -> ctypes.CDLL:
    """The shared library at `path` with `signatures` ({name: (restype,
    argtypes)}) set on its functions. A library the modules loaded already is
    the same copy: dlopen hands it out again."""
    library = ctypes.CDLL(str(path))
    for name, (restype, argtypes) in signatures.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    return library


def record_unraisable(monkeypatch) -> list:
    """Replaces sys.unraisablehook for one test; the returned list receives
    (object, exception type, text) for each report, from any thread."""
    reports = []
    lock = threading.Lock()

    def hook(report):
        with lock:
            reports.append((report.object, report.exc_type, str(report.exc_value)))

    monkeypatch.setattr(sys, "unraisablehook", hook)
    return reports


def wait_until(condition, timeout=5.0, what="condition"):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.002)


def run_python(code: str, *flags: str, pythonpath=()):
    """Runs code in a fresh interpreter (this one's executable, flags before
    -c) with this environment, `pythonpath` first on the module path; returns
    the completed process."""
    env = dict(os.environ)
    if pythonpath:
        env["PYTHONPATH"] = os.pathsep.join([str(p) for p in pythonpath] + [env.get("PYTHONPATH", "")])
    return subprocess.run([sys.executable, *flags, "-c", code], capture_output=True, text=True, timeout=60, env=env)
