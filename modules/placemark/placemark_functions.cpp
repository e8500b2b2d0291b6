/*
 * Binds the twelve Python functions to the query, registration and walk functions, each with its
 * docstring. Functions that hand a path or id to Windows are wrapped in refusing_embedded_nul,
 * while the registry walks get their texts unchanged. Keyword names and defaults exist only where
 * py::arg is given.
 */
#include "modules/placemark/placemark_functions.h"

#include <pybind11/stl.h>

#include "modules/common/text_arguments.h"
#include "modules/placemark/cloud_files_queries.h"
#include "modules/placemark/sync_root_registration.h"
#include "modules/placemark/sync_root_walks.h"

namespace placemark {

namespace py = pybind11;

namespace {

// Each docstring follows a line break and eight blanks and ends with a line
// break and four blanks; pybind11 puts the signature line in front.

constexpr const char* kRegisterSyncRootDoc = R"(
        Register the sync root
    )";

constexpr const char* kUnregisterSyncRootDoc = R"(
        Unregister the sync root
    )";

constexpr const char* kGetCurrentSyncRootsDoc = R"(
        Get the list of currently registered sync roots
    )";

constexpr const char* kGetCloudFilesPlatformVersionDoc = R"(
        Get the platform version of the cloud files api
    )";

constexpr const char* kIsCfSyncRootTypeDoc = R"(
        Checks that the sync root type is Cloud Files. Raises exception otherwise.
    )";

constexpr const char* kIsCfSyncRootTypeWinrtDoc = R"(
        Checks that the sync root type is Cloud Files using the WinRT APIs. Raises exception otherwise.
    )";

constexpr const char* kGetSyncRootHydrationPolicyDoc = R"(
        Reads back the live OS-level hydration policy (policy, modifier) for the sync root at root_path.
    )";

constexpr const char* kUnregisterAllCloudFilesRootsDoc = R"(
        Cleans up all Vantile cloud files sync roots associated with a given account id. Raises exception otherwise.
    )";

constexpr const char* kHasMultipleSyncRootOwnersDoc = R"(
        Checks that the there aren't multiple users on the current machine with a given root path registered.
    )";

constexpr const char* kGetSyncRootsFromRegistryDoc = R"(
        Lists sync roots found in the registry.
    )";

constexpr const char* kCheckCloudFilesReparseTagDoc = R"(
        Check the reparse tag for the given path and determine if its the Cloud Files reparse tag
    )";

constexpr const char* kPokeConnectSyncRootDoc = R"(
        Connect and then disconnect to a sync root, to check if it's still validly registered.
    )";

}  // namespace

// Must run after HydrationPolicy is registered: pybind11 converts the default
// HydrationPolicy::FULL to a Python object when register_sync_root is defined, which needs the
// enum bound.
void register_placemark_functions(py::module_& module) {
  // Texts that go on to Windows refuse a NUL; those of the two walks
  // (usersid, account_id, the root path of the ownership check) are only
  // compared with the registry's texts.
  using vantile::modules::refusing_embedded_nul;
  // Functions whose argument has no keyword name take it by position only.
  module.def("register_sync_root", refusing_embedded_nul(&register_sync_root), kRegisterSyncRootDoc,
             py::arg("root_path"), py::arg("root_display_name"), py::arg("root_identifier"),
             py::arg("root_icon_resource_path"), py::arg("hydration_policy") = HydrationPolicy::FULL);
  // Takes the sync root id, not the folder path.
  module.def("unregister_sync_root", refusing_embedded_nul(&unregister_sync_root),
             kUnregisterSyncRootDoc);
  // pybind11/stl.h turns the vector of tuples into a list of (id, path, display name) tuples.
  module.def("get_current_sync_roots", &get_current_sync_roots, kGetCurrentSyncRootsDoc);
  // Returns the version as a tuple of three ints.
  module.def("get_cloud_files_platform_version", &get_cloud_files_platform_version,
             kGetCloudFilesPlatformVersionDoc);
  module.def("is_cf_sync_root_type", refusing_embedded_nul(&is_cf_sync_root_type),
             kIsCfSyncRootTypeDoc);
  module.def("is_cf_sync_root_type_winrt", refusing_embedded_nul(&is_cf_sync_root_type_winrt),
             kIsCfSyncRootTypeWinrtDoc);
  // Returns (policy, modifier) as plain ints in the platform's numbering, so not as
  // HydrationPolicy members.
  module.def("get_sync_root_hydration_policy", refusing_embedded_nul(&get_sync_root_hydration_policy),
             kGetSyncRootHydrationPolicyDoc, py::arg("root_path"));
  // Both texts match as whole tokens of an id and an empty one matches any id, so two empty
  // strings unregister every plain root of the client.
  module.def("unregister_all_cloud_files_roots", &unregister_all_cloud_files_roots,
             kUnregisterAllCloudFilesRootsDoc, py::arg("usersid"), py::arg("account_id"),
             py::arg("include_mounted_account_roots") = false);
  // True as soon as one suffixed root of another user lists root_path.
  module.def("has_multiple_sync_root_owners", &has_multiple_sync_root_owners,
             kHasMultipleSyncRootOwnersDoc, py::arg("root_path"), py::arg("usersid"),
             py::arg("include_mounted_account_roots") = false);
  // Returns one (id, value or error code as text) pair per SyncRootManager entry.
  module.def("get_sync_roots_from_registry", &get_sync_roots_from_registry,
             kGetSyncRootsFromRegistryDoc);
  // A missing path gives False, not an exception.
  module.def("check_cloud_files_reparse_tag", refusing_embedded_nul(&check_cloud_files_reparse_tag),
             kCheckCloudFilesReparseTagDoc);
  // Returns True or raises; it never returns False.
  module.def("poke_connect_sync_root", refusing_embedded_nul(&poke_connect_sync_root),
             kPokeConnectSyncRootDoc);
}

}  // namespace placemark
