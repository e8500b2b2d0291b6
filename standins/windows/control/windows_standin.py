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

# Registry value types.
REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD = 0, 1, 2, 3, 4
REG_MULTI_SZ, REG_QWORD = 7, 11

SYNC_ROOT_MANAGER = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SyncRootManager"

# The fields of a registration, in the order standin_sync_roots() gives them.
SYNC_ROOT_FIELDS = (
    "id", "path", "display_name", "icon", "version", "in_sync_policy", "hydration_policy",
    "hydration_policy_modifier", "population_policy", "hardlink_policy", "allow_pinning",
    "recycle_bin_uri",
)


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
            "standin_fail": ([wstr, ctypes.c_int, i32, wstr, ctypes.c_int, ctypes.c_int], None),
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
            "standin_processes": ([], wstr),
            "standin_add_program": ([wstr], None),
            "standin_add_application": ([wstr], None),
            "standin_registry_create_key": ([ctypes.c_int, wstr], ctypes.c_int),
            "standin_registry_key_security": ([ctypes.c_int, wstr], wstr),
            "standin_registry_granted_access": ([ctypes.c_int, wstr, wstr], u32),
            "standin_registry_set_value": ([ctypes.c_int, wstr, wstr, u32, ctypes.c_char_p, u32], None),
            "standin_registry_value": ([ctypes.c_int, wstr, wstr, ctypes.POINTER(u32),
                                        ctypes.c_char_p, u32], ctypes.c_int64),
            "standin_registry_subkeys": ([ctypes.c_int, wstr], wstr),
            "standin_registry_values": ([ctypes.c_int, wstr], wstr),
            "standin_registry_delete_key": ([ctypes.c_int, wstr], ctypes.c_int),
            "standin_set_sync_root_flags": ([u32], None),
            "standin_add_sync_root": ([wstr, wstr, i32, u32], None),
            "standin_sync_roots": ([], wstr),
            "standin_set_cloud_files_platform": ([u32, u32, u32], None),
            "standin_declare_placeholder": ([wstr, u32, u32], None),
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

    def fail(self, point, code, times=-1, kind=CALL, text="", after=0):
        """Makes the named call fail with this code (an HRESULT, or a Win32
        error for Win32 calls), after letting the first `after` calls
        through."""
        self._lib.standin_fail(point, kind, _signed(code), text, times, after)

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

    def processes(self):
        """[(pid, session, user SID, image)] in the system's list order; a
        started program's image is its path, an activated application's its
        application user model id."""
        processes = []
        for line in self._lib.standin_processes().splitlines():
            pid, session, user_sid, image = line.split("\t")
            processes.append((int(pid), int(session), user_sid, image))
        return processes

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

    def set_value(self, path, name, value, value_type=None, view=64):
        """Writes a value as Windows stores it: a str as UTF-16 with its
        terminator (REG_SZ unless another type is given), an int as a
        REG_DWORD, bytes as they are (REG_BINARY unless another type is
        given)."""
        if isinstance(value, str):
            data = (value + "\0").encode("utf-16-le")
            value_type = REG_SZ if value_type is None else value_type
        elif isinstance(value, int):
            data = value.to_bytes(4, "little")
            value_type = REG_DWORD if value_type is None else value_type
        else:
            data = bytes(value)
            value_type = REG_BINARY if value_type is None else value_type
        self._lib.standin_registry_set_value(view, path, name, value_type, data, len(data))

    def value(self, path, name, view=64):
        """(type, data bytes) as stored, or None when there is no such value."""
        value_type = ctypes.c_uint32()
        size = self._lib.standin_registry_value(view, path, name, ctypes.byref(value_type), None, 0)
        if size < 0:
            return None
        buffer = ctypes.create_string_buffer(max(size, 1))
        self._lib.standin_registry_value(view, path, name, ctypes.byref(value_type), buffer, size)
        return value_type.value, buffer.raw[:size]

    def text_value(self, path, name, view=64):
        """A text value's characters (its stored terminator included)."""
        return self.value(path, name, view)[1].decode("utf-16-le")

    def dword_value(self, path, name, view=64):
        value_type, data = self.value(path, name, view)
        assert value_type == REG_DWORD, value_type
        return int.from_bytes(data, "little")

    def subkeys(self, path, view=64):
        return self._lib.standin_registry_subkeys(view, path).splitlines()

    def value_names(self, path, view=64):
        return self._lib.standin_registry_values(view, path).splitlines()

    def delete_key(self, path, view=64):
        return bool(self._lib.standin_registry_delete_key(view, path))

    # Cloud Files.

    def set_sync_root_flags(self, flags):
        """The Flags value a registration writes."""
        self._lib.standin_set_sync_root_flags(flags)

    def add_sync_root(self, id, path, hydration_policy=2, hydration_policy_modifier=8):
        """A registration made outside the module, entry and all."""
        self._lib.standin_add_sync_root(id, str(path), hydration_policy, hydration_policy_modifier)

    def sync_roots(self):
        """The registrations in order, each a dict of SYNC_ROOT_FIELDS."""
        roots = []
        for line in self._lib.standin_sync_roots().splitlines():
            root = dict(zip(SYNC_ROOT_FIELDS, line.split("\t")))
            for name in SYNC_ROOT_FIELDS[5:11]:
                root[name] = int(root[name])
            root["allow_pinning"] = bool(root["allow_pinning"])
            roots.append(root)
        return roots

    def set_cloud_files_platform(self, build, revision, integration):
        self._lib.standin_set_cloud_files_platform(build, revision, integration)

    def declare_placeholder(self, path, attributes, reparse_tag):
        """What a file search reports for this (existing) host file."""
        self._lib.standin_declare_placeholder(str(path), attributes, reparse_tag)

    # What happened.

    def requests(self, prefix=""):
        return [line for line in self._lib.standin_requests().splitlines() if line.startswith(prefix)]

    def clear_requests(self):
        self._lib.standin_clear_requests()

    def outstanding_resources(self):
        return self._lib.standin_outstanding_resources().splitlines()
