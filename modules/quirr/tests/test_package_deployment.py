"""Deployment requests: what is asked of the package manager, in what order,
and how its failures reach the caller."""

import threading
import time

import pytest

import _quirr
from conftest import STORE_FAMILY, hresult, started_process_id
from windows_standin import LOCAL_SYSTEM

PACKAGE = "C:\\pkgs\\Vantile.msix"
PACKAGE_URI = "file:///C:/pkgs/Vantile.msix"
LOCATION = "C:\\Program Files\\Vantile"
LOCATION_URI = "file:///C:/Program Files/Vantile"
OTHER_USER = "S-1-5-21-1004336348-1177238915-682003330-1002"

STAGE = (f"PackageManager.StagePackageByUriAsync uri={PACKAGE_URI} options="
         f"{{ExternalLocationUri={LOCATION_URI}, ForceUpdateFromAnyVersion=true}}")
PROVISION = f"PackageManager.ProvisionPackageForAllUsersAsync family={STORE_FAMILY}"
ADD_FOR_ALL = (f"PackageManager.AddPackageByUriAsync uri={PACKAGE_URI} options="
               f"{{ExternalLocationUri={LOCATION_URI}, ForceUpdateFromAnyVersion=true, "
               f"ForceAppShutdown=true}}")
ADD_DEFERRED = ADD_FOR_ALL[:-1] + ", DeferRegistrationWhenPackagesAreInUse=true}"
DEPROVISION = f"PackageManager.DeprovisionPackageForAllUsersAsync family={STORE_FAMILY}"
FIND = f'PackageManager.FindPackagesForUser user="" family={STORE_FAMILY}'


@pytest.fixture(params=["before return", "on another thread"])
def deployments(machine, request):
    """Deployments that complete before the request returns, or later on a
    thread of the system (the waiting path)."""
    if request.param == "before return":
        machine.complete_before_return()
    else:
        machine.complete_on_worker(delay_ms=2)
    return machine


class TestInstallSparsePackage:
    @pytest.mark.parametrize("all_users, caller, expected", [
        (False, None, [ADD_DEFERRED]),
        (True, LOCAL_SYSTEM, [STAGE, PROVISION]),
        (True, None, [STAGE, PROVISION, ADD_FOR_ALL]),
    ], ids=["current user", "all users as LocalSystem", "all users as an ordinary account"])
    def test_request_sequence(self, deployments, all_users, caller, expected):
        if caller:
            deployments.set_caller(caller, session=0)
        assert _quirr.install_sparse_package(PACKAGE, LOCATION, all_users) is None
        assert deployments.requests("PackageManager.") == expected
        if all_users:
            assert deployments.provisioned_families() == [STORE_FAMILY]

    @pytest.mark.parametrize("failing, expected", [
        ("StagePackageByUriAsync", [STAGE]),
        ("ProvisionPackageForAllUsersAsync", [STAGE, PROVISION]),
        ("AddPackageByUriAsync", [STAGE, PROVISION, ADD_FOR_ALL]),
    ])
    def test_a_failing_step_stops_the_rest(self, deployments, failing, expected):
        deployments.fail_deployment("PackageManager." + failing, 0x80073CF3, text="conflict")
        with pytest.raises(OSError) as raised:
            _quirr.install_sparse_package(PACKAGE, LOCATION, True)
        assert raised.value.winerror == hresult(0x80073CF3)
        assert deployments.requests("PackageManager.") == expected

    @pytest.mark.parametrize("canceled, code", [(False, 0x80073CF9), (True, 0x800704C7)],
                             ids=["failed", "canceled"])
    def test_failed_or_canceled_operation(self, deployments, canceled, code):
        deployments.fail_operation("PackageManager.AddPackageByUriAsync", code, canceled=canceled)
        with pytest.raises(OSError) as raised:
            _quirr.install_sparse_package(PACKAGE, LOCATION, False)
        assert raised.value.winerror == hresult(code)

    def test_request_refused_at_once(self, machine):
        machine.fail("PackageManager.AddPackageByUriAsync", 0x80070005)
        with pytest.raises(OSError) as raised:
            _quirr.install_sparse_package(PACKAGE, LOCATION, False)
        assert raised.value.winerror == -2147024891

    def test_local_system_check_failure(self, machine):
        machine.fail("OpenProcessToken", 5)
        with pytest.raises(OSError) as raised:
            _quirr.install_sparse_package(PACKAGE, LOCATION, True)
        assert raised.value.winerror == -2147024891
        assert machine.requests("PackageManager.") == [STAGE, PROVISION]

    @pytest.mark.parametrize("package, location", [("Vantile.msix", LOCATION), (PACKAGE, "")])
    def test_text_that_is_no_uri(self, machine, package, location):
        with pytest.raises(OSError) as raised:
            _quirr.install_sparse_package(package, location, False)
        assert raised.value.winerror == hresult(0x80070057)
        assert machine.requests() == []

    def test_uri_texts_are_taken_as_they_are(self, machine):
        _quirr.install_sparse_package("https://example.invalid/Vantile.msix", "file:///C:/app", False)
        assert machine.requests() == [
            "PackageManager.AddPackageByUriAsync uri=https://example.invalid/Vantile.msix options="
            "{ExternalLocationUri=file:///C:/app, ForceUpdateFromAnyVersion=true, "
            "ForceAppShutdown=true, DeferRegistrationWhenPackagesAreInUse=true}"]


class TestRemoveSparsePackage:
    def test_nothing_to_remove(self, deployments):
        assert _quirr.remove_sparse_package(False) is None
        assert deployments.requests() == [FIND]

    def test_all_users_deprovisions_even_without_packages(self, deployments):
        _quirr.remove_sparse_package(True)
        assert deployments.requests() == [DEPROVISION, FIND]

    def test_removes_every_package_of_the_family(self, deployments):
        deployments.add_package(STORE_FAMILY, "Sparse", external_path=LOCATION)
        deployments.add_package(STORE_FAMILY, "Full", external_path="")
        deployments.add_package("Other.Family_x", "Other")
        _quirr.remove_sparse_package(False)
        assert deployments.requests() == [
            FIND,
            "PackageManager.RemovePackageAsync full_name=Sparse options=None",
            "PackageManager.RemovePackageAsync full_name=Full options=None",
        ]
        assert list(deployments.packages()) == ["Other"]

    def test_only_for_the_current_user_unless_all_users(self, deployments):
        deployments.add_package(STORE_FAMILY, "Sparse", external_path=LOCATION,
                                users=["S-1-5-21-1004336348-1177238915-682003330-1001", OTHER_USER])
        _quirr.remove_sparse_package(False)
        assert deployments.packages() == {"Sparse": [OTHER_USER]}

    def test_all_users(self, deployments):
        deployments.add_package(STORE_FAMILY, "Sparse", external_path=LOCATION,
                                users=["S-1-5-21-1004336348-1177238915-682003330-1001", OTHER_USER])
        _quirr.remove_sparse_package(True)
        assert deployments.requests() == [
            DEPROVISION, FIND,
            "PackageManager.RemovePackageAsync full_name=Sparse options=RemoveForAllUsers"]
        assert deployments.packages() == {}

    def test_first_failure_stops_the_walk(self, deployments):
        for name in ["First", "Second", "Third"]:
            deployments.add_package(STORE_FAMILY, name)
        deployments.fail_deployment("PackageManager.RemovePackageAsync@Second", 0x80073D02)
        with pytest.raises(OSError) as raised:
            _quirr.remove_sparse_package(False)
        assert raised.value.winerror == hresult(0x80073D02)
        assert deployments.requests("PackageManager.RemovePackageAsync") == [
            "PackageManager.RemovePackageAsync full_name=First options=None",
            "PackageManager.RemovePackageAsync full_name=Second options=None",
        ]
        assert list(deployments.packages()) == ["Second", "Third"]

    def test_failed_deprovisioning_removes_nothing(self, deployments):
        deployments.add_package(STORE_FAMILY, "Sparse")
        deployments.fail_deployment("PackageManager.DeprovisionPackageForAllUsersAsync", 0x80070005)
        with pytest.raises(OSError):
            _quirr.remove_sparse_package(True)
        assert deployments.requests() == [DEPROVISION]
        assert list(deployments.packages()) == ["Sparse"]


class TestRegisterDev:
    @pytest.mark.parametrize("location, options", [
        (LOCATION, "{DeveloperMode=true, ForceUpdateFromAnyVersion=true, ForceAppShutdown=true, "
                   f"ExternalLocationUri={LOCATION_URI}}}"),
        ("", "{DeveloperMode=true, ForceUpdateFromAnyVersion=true, ForceAppShutdown=true}"),
    ], ids=["with external location", "without"])
    def test_register(self, deployments, location, options):
        _quirr._package_register_dev("C:\\dev\\AppxManifest.xml", location)
        assert deployments.requests() == [
            "PackageManager.RegisterPackageByUriAsync uri=file:///C:/dev/AppxManifest.xml "
            f"options={options}"]

    def test_failure(self, deployments):
        deployments.fail_deployment("PackageManager.RegisterPackageByUriAsync", 0x80073CFF)
        with pytest.raises(OSError) as raised:
            _quirr._package_register_dev("C:\\dev\\AppxManifest.xml", "")
        assert raised.value.winerror == hresult(0x80073CFF)


class TestPackageRemove:
    def test_removes_with_the_default_behaviour(self, deployments):
        deployments.add_package("Any.Family_x", "Any_1.0")
        assert _quirr.package_remove("Any_1.0") is None
        assert deployments.requests() == ["PackageManager.RemovePackageAsync full_name=Any_1.0"]
        assert deployments.packages() == {}

    def test_package_that_is_not_installed(self, deployments):
        with pytest.raises(OSError) as raised:
            _quirr.package_remove("Missing_1.0")
        assert raised.value.winerror == hresult(0x80073CF1)


class TestActivateApp:
    AUMID = "VantileInc.Vantile_qm7vz2hx8pn4c!Vantile"

    @pytest.mark.parametrize("arguments", ["", "--minimized"])
    def test_activates_and_returns_the_process_id(self, machine, arguments):
        machine.add_application(self.AUMID)
        pid = _quirr.package_activate_app(self.AUMID, arguments)
        assert pid == started_process_id(machine, self.AUMID)
        assert machine.requests() == [f'ActivateApplication {self.AUMID} arguments="{arguments}" options=0']

    @pytest.mark.parametrize("point, code", [
        (None, 0x80070490),                      # the application does not exist
        ("ActivateApplication", 0x80270254),
        ("CoCreateInstance", 0x80040154),
    ])
    def test_failures(self, machine, point, code):
        if point:
            machine.add_application(self.AUMID)
            machine.fail(point, code)
        with pytest.raises(OSError) as raised:
            _quirr.package_activate_app(self.AUMID, "")
        assert raised.value.winerror == hresult(code)


class TestWaitForAsyncResult:
    @pytest.mark.parametrize("point, code", [
        ("IAsyncInfo.Status", 0x80004005),
        ("CreateEventW", 8),
        ("IAsyncOperation.Completed", 0x80000018),
    ])
    def test_failures_of_the_wait_itself(self, machine, point, code):
        machine.complete_on_worker(delay_ms=20)
        machine.fail(point, code)
        with pytest.raises(OSError) as raised:
            _quirr.package_remove("Missing_1.0")
        assert raised.value.winerror == hresult(code if code > 0xFFFF else 0x80070000 | code)

    def test_waits_with_the_interpreter_lock_held(self, machine):
        delay = 0.3
        machine.complete_on_worker(delay_ms=int(delay * 1000))
        stamps, stop = [], threading.Event()

        def tick():
            while not stop.is_set():
                stamps.append(time.monotonic())
                time.sleep(0.001)

        ticker = threading.Thread(target=tick)
        ticker.start()
        time.sleep(0.02)
        started = time.monotonic()
        _quirr.install_sparse_package(PACKAGE, LOCATION, False)
        finished = time.monotonic()
        stop.set()
        ticker.join()
        assert finished - started >= delay
        # The other thread ran not once while the deployment was awaited.
        longest_pause = max(b - a for a, b in zip(stamps, stamps[1:]))
        assert longest_pause >= delay * 0.9
