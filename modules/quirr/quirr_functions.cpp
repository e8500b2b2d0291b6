/*
 * Binds the module's C++ functions to interpreter names, each with a docstring kept here as a raw
 * string. Functions taking text are wrapped with refusing_embedded_nul before binding, so the
 * wrapper vets every str argument before the C++ code sees it. Functions taking only integers, a
 * bool or nothing are bound directly.
 */
#include "modules/quirr/quirr_functions.h"

#include <pybind11/stl.h>

#include "modules/common/text_arguments.h"
#include "modules/quirr/install_flags_key.h"
#include "modules/quirr/launch_as_user.h"
#include "modules/quirr/package_deployment.h"
#include "modules/quirr/package_queries.h"
#include "modules/quirr/store_updates.h"

namespace quirr {

namespace {

// Each docstring line follows a line break and eight blanks; the whole ends
// with a line break and four blanks.

constexpr const char* kCreateInstallFlagsKeyDoc = R"(
        Creates the InstallFlags registry key with the correct permissions
        so that a user-level process can read and write values to inside
        the HKEY_LOCAL_MACHINE hive.
    )";

constexpr const char* kPackageRegisterDevDoc = R"(
        Registers a package by manifest path. Don't use this from the Vantile client.
    )";

constexpr const char* kPackageActivateAppDoc = R"(
        Activates a package's application. Don't use this from the Vantile client.
    )";

constexpr const char* kGetCentennialVantilePackageFullNameDoc = R"(
        Uses build_key to get the full name of the installed Centennial Vantile package. Returns the empty
        string if the Centennial package isn't installed.
    )";

constexpr const char* kGetVantileOemPackageFullNameDoc = R"(
        Gets the full name of the Vantile Promo/OEM App that is preloaded on Windows devices to provide deals.
    )";

constexpr const char* kPackageRemoveDoc = R"(
        Remove the package identified by full_name. Throws an OSError if the package can't be removed.
    )";

constexpr const char* kInstallSparsePackageDoc = R"(
        Installs a msix package with an external location. Throws an OSError if any failures happen.
    )";

constexpr const char* kRemoveSparsePackageDoc = R"(
        Removes all Vantile msix packages with external location. Throws an OSError if any failures happen.
    )";

// The function this describes also raises when the user has two or more packages of the store
// family, rather than only reporting.
constexpr const char* kIsSparsePackageInstalledDoc = R"(
        Checks if the sparse MSIX package has been installed via install_sparse_package.
    )";

constexpr const char* kGetPackagesByFamilyNameDoc = R"(
        Get a list of packages with the given package family name.
    )";

constexpr const char* kGetPackagesForUserDoc = R"(
        Get a list of self signed Vantile packages for the current user.
    )";

constexpr const char* kMsStoreSilentUpdateDoc = R"(
        Silently install updates from the MS Store.
    )";

constexpr const char* kMsStoreNonsilentUpdateDoc = R"(
        Prompt user to agree to install updates from the MS Store.
        Must be called only from the UI thread!
    )";

constexpr const char* kCanSilentlyDownloadStorePackageUpdatesDoc = R"(
        Returns the value of StoreContext.CanSilentlyDownloadStorePackageUpdates.
    )";

constexpr const char* kGetAndCacheMsStoreUpdatesDoc = R"(
        Try to request updates from the MS Store and return their count.
        Throws exception, if getting updates failed.
        It's safe to call this function multiply times and from different threads.
        This function should be called before calling `ms_store_(non)silent_update`.
    )";

// The empty string comes from APPMODEL_ERROR_NO_PACKAGE; a process that cannot be opened raises
// instead.
constexpr const char* kGetPackageFullNameForPidDoc = R"(
        Given a PID return the process's package full name or an empty string if it isn't running packaged.
    )";

constexpr const char* kOutOfStorePackagedVantileIsInstalledDoc = R"(
        Check if the out of store packaged vantile is installed.
    )";

constexpr const char* kGetDefaultPackageVolumeDoc = R"(
        Gets default package volume, which is usually "C:\Program Files\WindowsApps"
    )";

// The four named exception types are the ones register_quirr_errors adds under these names.
constexpr const char* kLaunchCommandLineAsLoggedInUserDoc = R"(
        Launches the given command line as the currently logged in user. Can throw
        _quirr.bad_command_line_argument_error, _quirr.explorer_process_pid_error,
        _quirr.token_duplication_error, _quirr.create_process_as_user_error, and
        OSError. Returns the created process ID if successful.
    )";

}  // namespace

void register_quirr_functions(pybind11::module_& module) {
  // Every str argument of these functions goes on to Windows.
  using vantile::modules::refusing_embedded_nul;
  // Takes no arguments, so it needs no wrapper.
  module.def("create_install_flags_key", &create_install_flags_key, kCreateInstallFlagsKeyDoc);
  // Both paths are str arguments and pass through the embedded-NUL check.
  module.def("_package_register_dev", refusing_embedded_nul(&package_register_dev),
             kPackageRegisterDevDoc);
  module.def("package_activate_app", refusing_embedded_nul(&package_activate_app),
             kPackageActivateAppDoc);
  // Takes only a bool. With True it returns the first package found machine-wide; with False it
  // searches only the current user's packages, where a second package raises
  // multiple_registered_packages_error.
  module.def("get_centennial_vantile_package_full_name", &get_centennial_vantile_package_full_name,
             kGetCentennialVantilePackageFullNameDoc);
  module.def("get_vantile_oem_package_full_name", &get_vantile_oem_package_full_name,
             kGetVantileOemPackageFullNameDoc);
  module.def("package_remove", refusing_embedded_nul(&package_remove), kPackageRemoveDoc);
  module.def("install_sparse_package", refusing_embedded_nul(&install_sparse_package),
             kInstallSparsePackageDoc);
  // Takes only a bool, so it is bound without the wrapper.
  module.def("remove_sparse_package", &remove_sparse_package, kRemoveSparsePackageDoc);
  // Raises additional_registered_packages_error or multiple_registered_packages_error when the
  // user has two or more packages of the store family.
  module.def("is_sparse_package_installed", &is_sparse_package_installed,
             kIsSparsePackageInstalledDoc);
  module.def("get_packages_by_family_name", refusing_embedded_nul(&get_packages_by_family_name),
             kGetPackagesByFamilyNameDoc);
  // The same list as get_packages_by_family_name for the store package family.
  module.def("get_packages_for_user", &get_packages_for_user, kGetPackagesForUserDoc);
  // Both update requests hold store_updates_mutex, so they wait for a running
  // get_and_cache_ms_store_updates rather than read a cache being replaced.
  module.def("ms_store_silent_update", &ms_store_silent_update, kMsStoreSilentUpdateDoc);
  // window_handle arrives as an integer and is reinterpreted as the HWND that owns the Store's
  // consent prompt.
  module.def("ms_store_nonsilent_update", &ms_store_nonsilent_update, kMsStoreNonsilentUpdateDoc);
  module.def("can_silently_download_store_package_updates",
             &can_silently_download_store_package_updates,
             kCanSilentlyDownloadStorePackageUpdatesDoc);
  // Returns the count of updates fetched. A failed fetch raises and leaves the earlier cache for
  // the update requests.
  module.def("get_and_cache_ms_store_updates", &get_and_cache_ms_store_updates,
             kGetAndCacheMsStoreUpdatesDoc);
  // pid converts to a 32-bit unsigned integer, so pybind11 rejects negative or oversized ints
  // before the call.
  module.def("get_package_full_name_for_pid", &get_package_full_name_for_pid,
             kGetPackageFullNameForPidDoc);
  module.def("out_of_store_packaged_vantile_is_installed", &out_of_store_packaged_vantile_is_installed,
             kOutOfStorePackagedVantileIsInstalledDoc);
  module.def("get_default_package_volume", &get_default_package_volume, kGetDefaultPackageVolumeDoc);
  module.def("launch_command_line_as_logged_in_user",
             refusing_embedded_nul(&launch_command_line_as_logged_in_user),
             kLaunchCommandLineAsLoggedInUserDoc);
}

}  // namespace quirr
