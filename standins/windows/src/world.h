#pragma once

// The simulated machine: what tests set up through the control interface and
// what the Windows calls read and change. One instance per process.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "registry_store.h"
#include "winrt/Windows.ApplicationModel.h"
#include "windows.h"

namespace windows_standin {

struct PackageRecord {
  std::wstring family;
  std::wstring full_name;
  winrt::Windows::ApplicationModel::PackageVersion version{};
  std::uint32_t status_flags = 0;  // bit i: the i-th PackageStatus flag, in declaration order
  std::wstring external_path;
  std::wstring installed_path;
  std::vector<std::wstring> users;  // SIDs the package is registered for
};

// Process flags a test can give.
inline constexpr std::uint32_t kDenyOpen = 0x1;       // OpenProcess: access denied
inline constexpr std::uint32_t kDenyToken = 0x2;      // OpenProcessToken: access denied
inline constexpr std::uint32_t kNoImageName = 0x4;    // K32GetProcessImageFileNameW fails

struct ProcessRecord {
  DWORD pid = 0;
  DWORD session = 0;
  std::wstring image_path;  // device form
  std::wstring user_sid;
  std::wstring package_full_name;
  std::uint32_t flags = 0;
};

struct SessionRecord {
  DWORD id = 0;
  int state = 0;  // WTS_CONNECTSTATE_CLASS
};

// A sync root registered with the Cloud Files platform: the record it was
// registered with, its folder a host path.
struct SyncRootRecord {
  std::wstring id;
  std::wstring path;
  std::wstring display_name;
  std::wstring icon;
  std::wstring version;
  std::int32_t in_sync_policy = 0;
  std::int32_t hydration_policy = 0;
  std::uint32_t hydration_policy_modifier = 0;
  std::int32_t population_policy = 0;
  std::uint32_t hardlink_policy = 0;
  bool allow_pinning = false;
  std::wstring recycle_bin_uri;
};

// What a file search reports for a placeholder file a test declared.
struct PlaceholderRecord {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
};

struct CloudFilesPlatform {
  DWORD build = 22621;
  DWORD revision = 1;
  DWORD integration = 0;
};

enum class FaultKind {
  call = 0,                // the call fails: an HRESULT thrown, or a Win32 error returned
  operation_error = 1,     // the asynchronous operation completes with status Error
  operation_canceled = 2,  // ... with status Canceled
  deployment_error = 3,    // the deployment completes with this extended error code
};

struct Fault {
  std::wstring point;
  FaultKind kind = FaultKind::call;
  HRESULT code = 0;
  std::wstring text;
  int remaining = -1;  // calls still to fail; -1: every call
  int passing = 0;     // calls still to go through before the first failure
};

// The account and session of the process that loaded the stand-in.
struct Caller {
  std::wstring user_sid;
  bool administrator = false;  // an elevated member of the built-in Administrators
  DWORD session = 1;
  DWORD pid = 4000;
};

enum class CompletionMode {
  before_return = 0,  // operations have completed when the call returns them
  on_worker = 1,      // a stand-in thread completes them after a delay
};

inline constexpr std::wstring_view kLocalSystemSid = L"S-1-5-18";
inline constexpr std::wstring_view kAdministratorsSid = L"S-1-5-32-544";
inline constexpr std::wstring_view kUsersSid = L"S-1-5-32-545";
inline constexpr std::wstring_view kDefaultUserSid = L"S-1-5-21-1004336348-1177238915-682003330-1001";

struct World {
  Caller caller;
  std::vector<std::shared_ptr<PackageRecord>> packages;
  std::set<std::wstring> provisioned_families;
  std::wstring default_volume_path;
  std::vector<std::wstring> store_updates;
  bool can_silently_download = true;
  std::vector<SessionRecord> sessions;
  DWORD console_session = 0xFFFFFFFF;
  std::vector<ProcessRecord> processes;
  DWORD next_pid = 5000;
  std::set<std::wstring> programs;
  std::set<std::wstring> applications;
  RegistryStore registry;
  std::vector<SyncRootRecord> sync_roots;  // in registration order
  DWORD sync_root_flags = 0x22;            // the Flags value the platform writes
  CloudFilesPlatform cloud_files_platform;
  std::map<std::wstring, PlaceholderRecord> placeholders;  // by host path
  std::map<std::int64_t, std::wstring> connections;       // connection key: sync root path
  std::int64_t next_connection_key = 0x7E570001;
  std::vector<Fault> faults;
  std::vector<std::wstring> requests;
  CompletionMode completion_mode = CompletionMode::on_worker;
  std::uint32_t completion_delay_ms = 0;

  // The id of a process being started; ids go up in steps of four, as the
  // system's do, which leaves pid + 1 free for its first thread.
  DWORD take_process_id() {
    const DWORD pid = next_pid;
    next_pid += 4;
    return pid;
  }
};

// Guards the world. Held only for short steps: never while a Completed
// handler runs or a wait blocks.
std::recursive_mutex& world_mutex();
World& world();
// Forgets everything and sets up the default machine (see README.md).
void reset_world();

void record_request(std::wstring text);

// The fault a test set for this point, counted as used; call faults only, or
// operation outcomes only.
std::optional<Fault> take_call_fault(std::wstring_view point);
std::optional<Fault> take_operation_fault(std::wstring_view point);

// A fault set for one package ("<point>@<package full name>") comes before
// one set for the point as a whole; an empty package name means the latter
// only.
void fail_point(std::wstring_view point, std::wstring_view package);
std::optional<Fault> take_operation_fault(std::wstring_view point, std::wstring_view package);

// Throws as the projection does: std::bad_alloc for E_OUTOFMEMORY, otherwise
// winrt::hresult_error.
[[noreturn]] void throw_projection_error(HRESULT code, std::wstring message = {});

// For Win32 calls that report failure through the last error: true (with the
// last error set) when a test made the call fail.
bool win32_call_fails(std::wstring_view point);
// For calls that return their status: the status a test chose.
std::optional<DWORD> win32_status_fault(std::wstring_view point);

// The SIDs of the caller's token: its user and its groups.
std::vector<std::wstring> caller_token_sids();
// The SIDs of another account's token: its user and the Users group.
std::vector<std::wstring> account_token_sids(const std::wstring& user_sid);

ProcessRecord* find_process(DWORD pid);

// A host folder path without trailing separators: how registrations compare
// paths.
std::wstring_view folder_path(std::wstring_view path);

// The registration whose folder is this path or holds it; null when none.
// Call with the world locked.
const SyncRootRecord* sync_root_holding(std::wstring_view path);
// The record of the caller's own process: the interpreter, run by the
// caller in the caller's session.
ProcessRecord caller_process(const Caller& caller);

}  // namespace windows_standin
