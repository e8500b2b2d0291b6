#include "world.h"

#include <new>

#include "async_completion.h"
#include "handle_table.h"
#include "resource_tracker.h"

namespace windows_standin {

std::recursive_mutex& world_mutex() {
  // Recursive so that code holding the lock can call code that takes it again, as
  // account_token_sids does through caller_token_sids.
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {

World default_world() {
  World w;
  w.caller.user_sid = std::wstring(kDefaultUserSid);
  w.default_volume_path = L"C:\\Program Files\\WindowsApps";
  w.sessions = {{0, 4 /* WTSDisconnected */}, {1, 0 /* WTSActive */}};
  w.console_session = 1;
  // Pids 0 and 4 refuse opening; the caller's own process comes from caller_process, built from
  // the default caller.
  w.processes = {
      {0, 0, L"", L"", L"", kDenyOpen},
      {4, 0, L"", std::wstring(kLocalSystemSid), L"", kDenyOpen},
      caller_process(w.caller),
  };
  w.registry.reset();
  return w;
}

}  // namespace

World& world() {
  static World instance = default_world();
  return instance;
}

void reset_world() {
  // Completions still queued belong to the machine being discarded.
  wait_for_completions();
  {
    std::lock_guard lock(world_mutex());
    world() = default_world();
  }
  handle_table().clear();
  resource_tracker().clear();
}

void record_request(std::wstring text) {
  std::lock_guard lock(world_mutex());
  world().requests.push_back(std::move(text));
}

namespace {

std::optional<Fault> take_fault(std::wstring_view point, bool operation) {
  std::lock_guard lock(world_mutex());
  for (Fault& fault : world().faults) {
    const bool is_operation = fault.kind != FaultKind::call;
    // The first fault in list order for this point and of the wanted family matches; every kind
    // other than call counts as an operation fault, and one with remaining 0 is spent.
    if (fault.point != point || is_operation != operation || fault.remaining == 0) continue;
    if (fault.passing > 0) {
      --fault.passing;
      continue;
    }
    // Passing calls are used up first, and -1 never counts down: passing 1 with remaining 2 lets
    // one call through, fails the next two, then matches no more.
    if (fault.remaining > 0) --fault.remaining;
    return fault;
  }
  return std::nullopt;
}

std::wstring package_point(std::wstring_view point, std::wstring_view package) {
  return std::wstring(point) + L"@" + std::wstring(package);
}

}  // namespace

std::optional<Fault> take_call_fault(std::wstring_view point) { return take_fault(point, false); }

std::optional<Fault> take_operation_fault(std::wstring_view point) {
  return take_fault(point, true);
}

void fail_point(std::wstring_view point, std::wstring_view package) {
  // The package-specific fault throws first; only when none is set is the point-wide one tried.
  if (!package.empty()) fail_point(package_point(point, package));
  fail_point(point);
}

std::optional<Fault> take_operation_fault(std::wstring_view point, std::wstring_view package) {
  if (!package.empty()) {
    if (auto fault = take_operation_fault(package_point(point, package))) return fault;
  }
  return take_operation_fault(point);
}

void throw_projection_error(HRESULT code, std::wstring message) {
  if (code == E_OUTOFMEMORY) throw std::bad_alloc();
  throw winrt::hresult_error(code, std::move(message));
}

void fail_point(std::wstring_view point) {
  if (auto fault = take_call_fault(point)) throw_projection_error(fault->code, fault->text);
}

bool win32_call_fails(std::wstring_view point) {
  if (auto fault = take_call_fault(point)) {
    SetLastError(static_cast<DWORD>(fault->code));
    return true;
  }
  return false;
}

std::optional<DWORD> win32_status_fault(std::wstring_view point) {
  if (auto fault = take_call_fault(point)) return static_cast<DWORD>(fault->code);
  return std::nullopt;
}

std::vector<std::wstring> caller_token_sids() {
  std::lock_guard lock(world_mutex());
  const Caller& caller = world().caller;
  std::vector<std::wstring> sids{caller.user_sid};
  // LocalSystem gets Administrators but not Users; any other caller gets Users, plus
  // Administrators when marked administrator.
  if (caller.user_sid == kLocalSystemSid) {
    sids.emplace_back(kAdministratorsSid);
  } else {
    if (caller.administrator) sids.emplace_back(kAdministratorsSid);
    sids.emplace_back(kUsersSid);
  }
  return sids;
}

std::vector<std::wstring> account_token_sids(const std::wstring& user_sid) {
  {
    std::lock_guard lock(world_mutex());
    if (user_sid == world().caller.user_sid) return caller_token_sids();
  }
  // Accounts other than the caller never get Administrators unless they are LocalSystem, which
  // gets it in place of Users.
  if (user_sid == kLocalSystemSid) return {user_sid, std::wstring(kAdministratorsSid)};
  return {user_sid, std::wstring(kUsersSid)};
}

ProcessRecord caller_process(const Caller& caller) {
  return {caller.pid, caller.session, L"\\Device\\HarddiskVolume3\\Python311\\python.exe",
          caller.user_sid, L"", 0};
}

// Takes no lock itself, and the returned pointer lasts only until the process list changes.
ProcessRecord* find_process(DWORD pid) {
  for (ProcessRecord& process : world().processes)
    if (process.pid == pid) return &process;
  return nullptr;
}

std::wstring_view folder_path(std::wstring_view path) {
  while (path.size() > 1 && path.back() == L'/') path.remove_suffix(1);
  return path;
}

const SyncRootRecord* sync_root_holding(std::wstring_view path) {
  const std::wstring_view wanted = folder_path(path);
  for (const SyncRootRecord& root : world().sync_roots) {
    const std::wstring_view root_path = folder_path(root.path);
    if (wanted == root_path) return &root;
    // A longer path belongs to a root only at a '/' boundary: root "/sync" holds "/sync/x" but not
    // "/syncx", and root "/" holds every path beginning with '/'; the first match in registration
    // order wins.
    if (wanted.size() > root_path.size() && wanted.starts_with(root_path) &&
        (root_path == L"/" || wanted[root_path.size()] == L'/'))
      return &root;
  }
  return nullptr;
}

}  // namespace windows_standin
