"""Control of the Windows stand-in (libvantile_windows_standin.so) for tests:
set up the simulated machine, make calls fail, and read the requests that
the modules made and the resources they left open."""

import ctypes
import os
import pathlib

LOCAL_SYSTEM = "S-1-5-18"
ADMINISTRATORS = "S-1-5-32-544"
USERS = "S-1-5-32-545"
DEFAULT_USER = "S-1-5-21-1004336348-1177238915-682003330-1001"

# WTS_CONNECTSTATE_CLASS
ACTIVE, CONNECTED, CONNECT_QUERY, SHADOW, DISCONNECTED, IDLE, LISTEN, RESET, DOWN, INIT = range(10)

# Package status flags, in PackageStatus order.
STATUS_FLAGS = (
    "DataOffline", "DependencyIssue", "DeploymentInProgress", "Disabled", "IsPartiallyStaged",
    "LicenseIssue", "Modified", "NeedsRemediation", "NotAvailable", "PackageOffline",
    "Servicing", "Tampered",
)

# Process flags.
DENY_OPEN, DENY_TOKEN, NO_IMAGE_NAME = 1, 2, 4

# Fault kinds.
CALL, OPERATION_ERROR, OPERATION_CANCELED, DEPLOYMENT_ERROR = range(4)


def _library_path():
    build = pathlib.Path(os.environ.get("VANTILE_BUILD_DIR", "build/native"))
    return build / "lib" / "libvantile_windows_standin.so"


def _signed(code):
    """An HRESULT given as 0x8007xxxx, as the signed 32-bit value C takes."""
    return code - (1 << 32) if code >= 1 << 31 else code


class WindowsStandin:
    def __init__(self, path=None):
        lib = ctypes.CDLL(str(path or _library_path()))
        wstr, u32, i32, u16 = ctypes.c_wchar_p, ctypes.c_uint32, ctypes.c_int32, ctypes.c_uint16
        signatures = {
            "standin_reset": ([], None),
            "standin_set_caller": ([wstr, ctypes.c_int, u32, u32], None),
            "standin_set_completion": ([ctypes.c_int, u32], None),
            "standin_fail": ([wstr, ctypes.c_int, i32, wstr, ctypes.c_int], None),
            "standin_add_package": ([wstr, wstr, u16, u16, u16, u16, u32, wstr, wstr, wstr], None),
            "standin_packages": ([], wstr),
            "standin_provisioned_families": ([], wstr),
            "standin_set_default_package_volume": ([wstr], None),
            "standin_set_store_updates": ([wstr], None),
            "standin_set_can_silently_download": ([ctypes.c_int], None),
            "standin_clear_sessions": ([], None),
            "standin_add_session": ([u32, ctypes.c_int], None),
            "standin_set_console_session": ([u32], None),
            "standin_add_process": ([u32, u32, wstr, wstr, wstr, u32], None),
            "standin_add_program": ([wstr], None),
            "standin_add_application": ([wstr], None),
            "standin_registry_create_key": ([ctypes.c_int, wstr], ctypes.c_int),
            "standin_registry_key_security": ([ctypes.c_int, wstr], wstr),
            "standin_registry_granted_access": ([ctypes.c_int, wstr, wstr], u32),
            "standin_requests": ([], wstr),
            "standin_clear_requests": ([], None),
            "standin_outstanding_resources": ([], wstr),
        }
        for name, (argtypes, restype) in signatures.items():
            function = getattr(lib, name)
            function.argtypes = argtypes
            function.restype = restype
        self._lib = lib

    def reset(self):
        self._lib.standin_reset()

    # The caller and how operations complete.

    def set_caller(self, user_sid=DEFAULT_USER, administrator=False, session=1, pid=4000):
        self._lib.standin_set_caller(user_sid, int(administrator), session, pid)

    def complete_before_return(self):
        self._lib.standin_set_completion(0, 0)

    def complete_on_worker(self, delay_ms=0):
        self._lib.standin_set_completion(1, delay_ms)

    def fail(self, point, code, times=-1, kind=CALL, text=""):
        """Makes the named call fail with this code (an HRESULT, or a Win32
        error for Win32 calls)."""
        self._lib.standin_fail(point, kind, _signed(code), text, times)

    def fail_operation(self, point, code, canceled=False, times=-1):
        self.fail(point, code, times, OPERATION_CANCELED if canceled else OPERATION_ERROR)

    def fail_deployment(self, point, code, text="", times=-1):
        self.fail(point, code, times, DEPLOYMENT_ERROR, text)

    # Packages and the Store.

    def add_package(self, family, full_name, version=(1, 0, 0, 0), status=(), external_path="",
                    installed_path=None, users=()):
        flags = sum(1 << STATUS_FLAGS.index(name) for name in status)
        if installed_path is None:
            installed_path = "C:\\Program Files\\WindowsApps\\" + full_name
        self._lib.standin_add_package(family, full_name, *version, flags, external_path,
                                      installed_path, ";".join(users))

    def packages(self):
        """{full name: [user SIDs]}"""
        lines = self._lib.standin_packages().splitlines()
        return {name: users.split(";") for name, users in (line.split(" ", 1) for line in lines)}

    def provisioned_families(self):
        return self._lib.standin_provisioned_families().splitlines()

    def set_default_package_volume(self, path):
        self._lib.standin_set_default_package_volume(path)

    def set_store_updates(self, names):
        self._lib.standin_set_store_updates(";".join(names))

    def set_can_silently_download(self, value):
        self._lib.standin_set_can_silently_download(int(value))

    def add_application(self, app_user_model_id):
        self._lib.standin_add_application(app_user_model_id)

    # Sessions and processes.

    def set_sessions(self, sessions, console=0xFFFFFFFF):
        """sessions: [(id, state)] in enumeration order."""
        self._lib.standin_clear_sessions()
        for session_id, state in sessions:
            self._lib.standin_add_session(session_id, state)
        self._lib.standin_set_console_session(console)

    def add_process(self, pid, session, image_path, user_sid=DEFAULT_USER, package_full_name="",
                    flags=0):
        self._lib.standin_add_process(pid, session, image_path, user_sid, package_full_name, flags)

    def add_program(self, path):
        self._lib.standin_add_program(path)

    # Registry.

    def create_key(self, path, view=64):
        self._lib.standin_registry_create_key(view, path)

    def key_security(self, path, view=64):
        """None when the key does not exist; otherwise (source, entries) with
        source "explicit" or "inherited" and entries as (kind, sid, mask,
        flags)."""
        text = self._lib.standin_registry_key_security(view, path)
        if not text:
            return None
        source, *lines = text.splitlines()
        entries = []
        for line in lines:
            kind, sid, mask, flags = line.split()
            entries.append((kind, sid, int(mask, 16), int(flags, 16)))
        return source, entries

    def granted_access(self, path, sids, view=64):
        return self._lib.standin_registry_granted_access(view, path, ";".join(sids))

    # What happened.

    def requests(self, prefix=""):
        return [line for line in self._lib.standin_requests().splitlines() if line.startswith(prefix)]

    def clear_requests(self):
        self._lib.standin_clear_requests()

    def outstanding_resources(self):
        return self._lib.standin_outstanding_resources().splitlines()
