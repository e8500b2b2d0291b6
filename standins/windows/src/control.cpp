#include "windows_standin/control.h"

#include <algorithm>

#include "async_completion.h"
#include "handle_table.h"
#include "resource_tracker.h"
#include "sync_roots.h"
#include "wide_text.h"
#include "world.h"

using namespace windows_standin;

namespace {

// The text lives in a thread-local buffer, so the pointer stays valid after return but the same
// thread's next text call overwrites it; callers copy it before calling again.
const wchar_t* returned_text(std::wstring text) {
  thread_local std::wstring buffer;
  buffer = std::move(text);
  return buffer.c_str();
}

// Lists from tests separate their items with ";"; null is an empty list.
std::vector<std::wstring> split_list(const wchar_t* text) {
  // A null list is split as the empty string, so it never dereferences null; "a;b" gives the two
  // items a and b.
  return split_text(text ? text : L"", L';');
}

std::wstring joined_lines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  // Every line, the last one too, ends in a newline; no lines give an empty string.
  for (const std::wstring& line : lines) text += line + L"\n";
  return text;
}

// Only 32 selects the 32-bit view; any other number, 0 included, selects the 64-bit view.
RegistryView view_of(int view) { return view == 32 ? RegistryView::view32 : RegistryView::view64; }

}  // namespace

extern "C" {

void standin_reset() { reset_world(); }

void standin_set_caller(const wchar_t* user_sid, int administrator, std::uint32_t session,
                        std::uint32_t pid) {
  std::lock_guard lock(world_mutex());
  World& w = world();
  // The caller's own process follows the caller.
  std::erase_if(w.processes, [&](const ProcessRecord& p) { return p.pid == w.caller.pid; });
  w.caller = Caller{user_sid, administrator != 0, session, pid};
  w.processes.push_back(caller_process(w.caller));
}

void standin_set_completion(int mode, std::uint32_t delay_ms) {
  std::lock_guard lock(world_mutex());
  // 0 completes operations before the starting call returns; any other value uses the worker
  // thread, the only mode where the delay applies.
  world().completion_mode = mode == 0 ? CompletionMode::before_return : CompletionMode::on_worker;
  world().completion_delay_ms = delay_ms;
}

void standin_fail(const wchar_t* point, int kind, std::int32_t code, const wchar_t* text,
                  int times, int after) {
  std::lock_guard lock(world_mutex());
  // Faults are appended, so one call can carry several; times and after are stored as given.
  world().faults.push_back(
      {point, static_cast<FaultKind>(kind), code, text ? text : L"", times, after});
}

void standin_add_package(const wchar_t* family, const wchar_t* full_name, std::uint16_t major,
                         std::uint16_t minor, std::uint16_t build, std::uint16_t revision,
                         std::uint32_t status_flags, const wchar_t* external_path,
                         const wchar_t* installed_path, const wchar_t* users) {
  std::lock_guard lock(world_mutex());
  auto record = std::make_shared<PackageRecord>();
  record->family = family;
  record->full_name = full_name;
  record->version = {major, minor, build, revision};
  record->status_flags = status_flags;
  record->external_path = external_path ? external_path : L"";
  record->installed_path = installed_path ? installed_path : L"";
  record->users = split_list(users);
  // A package with no users listed belongs to the caller at the moment it is added; a later
  // standin_set_caller does not change that.
  if (record->users.empty()) record->users.push_back(world().caller.user_sid);
  world().packages.push_back(std::move(record));
}

const wchar_t* standin_packages() {
  std::lock_guard lock(world_mutex());
  std::vector<std::wstring> lines;
  for (const auto& record : world().packages) {
    // One line per package: its full name, a space, then its users joined by ";".
    lines.push_back(record->full_name + L" " + join_text(record->users, L";"));
  }
  return returned_text(joined_lines(lines));
}

const wchar_t* standin_provisioned_families() {
  std::lock_guard lock(world_mutex());
  // Families come out in the stored set's iteration order, one per line.
  return returned_text(joined_lines({world().provisioned_families.begin(),
                                     world().provisioned_families.end()}));
}

void standin_set_default_package_volume(const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  world().default_volume_path = path;
}

void standin_set_store_updates(const wchar_t* names) {
  std::lock_guard lock(world_mutex());
  world().store_updates = split_list(names);
}

void standin_set_can_silently_download(int value) {
  std::lock_guard lock(world_mutex());
  world().can_silently_download = value != 0;
}

void standin_clear_sessions() {
  std::lock_guard lock(world_mutex());
  world().sessions.clear();
}

void standin_add_session(std::uint32_t id, int state) {
  std::lock_guard lock(world_mutex());
  // Sessions keep the order they were added in; standin_clear_sessions empties the list first when
  // a test needs an exact set.
  world().sessions.push_back({id, state});
}

void standin_set_console_session(std::uint32_t id) {
  std::lock_guard lock(world_mutex());
  world().console_session = id;
}

void standin_add_process(std::uint32_t pid, std::uint32_t session, const wchar_t* image_path,
                         const wchar_t* user_sid, const wchar_t* package_full_name,
                         std::uint32_t flags) {
  std::lock_guard lock(world_mutex());
  // Only package_full_name may be null; it is stored as empty.
  world().processes.push_back({pid, session, image_path, user_sid,
                               package_full_name ? package_full_name : L"", flags});
}

const wchar_t* standin_processes() {
  std::lock_guard lock(world_mutex());
  std::vector<std::wstring> lines;
  // Each line holds pid, session, user SID and image path, separated by tabs.
  for (const ProcessRecord& p : world().processes)
    lines.push_back(std::to_wstring(p.pid) + L"\t" + std::to_wstring(p.session) + L"\t" + p.user_sid +
                    L"\t" + p.image_path);
  return returned_text(joined_lines(lines));
}

void standin_add_program(const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  world().programs.insert(path);
}

void standin_add_application(const wchar_t* app_user_model_id) {
  std::lock_guard lock(world_mutex());
  world().applications.insert(app_user_model_id);
}

int standin_registry_create_key(int view, const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  world().registry.create(view_of(view), path);
  // Creating a key that already exists is not an error, so the result is 1 either way.
  return 1;
}

const wchar_t* standin_registry_key_security(int view, const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  const RegistryKey* key = world().registry.find(view_of(view), path);
  if (!key) return returned_text(L"");
  // The first line says whether the access list is explicit or inherited, adding " defaulted" when
  // flagged; each entry follows as allow or deny, SID, then mask and flags in hex.
  std::vector<std::wstring> lines{std::wstring(key->security.explicit_dacl ? L"explicit" : L"inherited") +
                                  (key->security.dacl_defaulted ? L" defaulted" : L"")};
  for (const AccessEntry& entry : key->security.entries)
    lines.push_back(std::wstring(entry.allow ? L"allow " : L"deny ") + entry.sid + L" " +
                    hex_text(entry.mask) + L" " + hex_text(entry.flags));
  return returned_text(joined_lines(lines));
}

std::uint32_t standin_registry_granted_access(int view, const wchar_t* path, const wchar_t* sids) {
  std::lock_guard lock(world_mutex());
  const RegistryKey* key = world().registry.find(view_of(view), path);
  // A missing key grants nothing, so the result is 0.
  return key ? granted_access(key->security, split_list(sids)) : 0;
}

void standin_registry_set_value(int view, const wchar_t* path, const wchar_t* name,
                                std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
  std::lock_guard lock(world_mutex());
  // The key is created when missing; null data stores an empty value whatever size is passed.
  RegistryKey& key = world().registry.create(view_of(view), path);
  key.set_value(name ? name : L"", type, std::vector<std::uint8_t>(data, data + (data ? size : 0)));
}

std::int64_t standin_registry_value(int view, const wchar_t* path, const wchar_t* name,
                                    std::uint32_t* type, std::uint8_t* buffer,
                                    std::uint32_t capacity) {
  std::lock_guard lock(world_mutex());
  RegistryKey* key = world().registry.find(view_of(view), path);
  const StoredValue* value = key ? key->find_value(name ? name : L"") : nullptr;
  // Returns -1 when the key or value is missing, otherwise the full size even when fewer bytes
  // fit: a 10-byte value with capacity 4 copies 4 bytes and returns 10, so callers can size a
  // buffer.
  if (!value) return -1;
  if (type) *type = value->type;
  if (buffer) std::copy_n(value->data.begin(), std::min<std::size_t>(capacity, value->data.size()), buffer);
  return static_cast<std::int64_t>(value->data.size());
}

const wchar_t* standin_registry_subkeys(int view, const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  std::vector<std::wstring> names;
  if (RegistryKey* key = world().registry.find(view_of(view), path))
    for (const auto& [lower, subkey] : key->subkeys) names.push_back(subkey->name);
  return returned_text(joined_lines(names));
}

const wchar_t* standin_registry_values(int view, const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  std::vector<std::wstring> names;
  if (RegistryKey* key = world().registry.find(view_of(view), path))
    for (const StoredValue& value : key->values) names.push_back(value.name);
  return returned_text(joined_lines(names));
}

int standin_registry_delete_key(int view, const wchar_t* path) {
  std::lock_guard lock(world_mutex());
  // 1 when a key was removed, 0 when there was none.
  return world().registry.remove(view_of(view), path) ? 1 : 0;
}

void standin_set_sync_root_flags(std::uint32_t flags) {
  std::lock_guard lock(world_mutex());
  world().sync_root_flags = flags;
}

void standin_add_sync_root(const wchar_t* id, const wchar_t* path, std::int32_t hydration_policy,
                           std::uint32_t hydration_policy_modifier) {
  // The record is filled before the lock is taken; fields not set here keep their defaults, and
  // add_sync_root runs under the world mutex.
  SyncRootRecord record;
  record.id = id;
  record.path = path;
  record.hydration_policy = hydration_policy;
  record.hydration_policy_modifier = hydration_policy_modifier;
  std::lock_guard lock(world_mutex());
  add_sync_root(record);
}

const wchar_t* standin_sync_roots() {
  std::lock_guard lock(world_mutex());
  std::vector<std::wstring> lines;
  for (const SyncRootRecord& r : world().sync_roots) {
    std::wstring line = r.id;
    // Each line is the id followed by eleven tab-separated fields, with pinning as 1 or 0.
    for (const std::wstring& field :
         {r.path, r.display_name, r.icon, r.version, std::to_wstring(r.in_sync_policy),
          std::to_wstring(r.hydration_policy), std::to_wstring(r.hydration_policy_modifier),
          std::to_wstring(r.population_policy), std::to_wstring(r.hardlink_policy),
          std::wstring(r.allow_pinning ? L"1" : L"0"), r.recycle_bin_uri})
      line += L"\t" + field;
    lines.push_back(std::move(line));
  }
  return returned_text(joined_lines(lines));
}

void standin_set_cloud_files_platform(std::uint32_t build, std::uint32_t revision,
                                      std::uint32_t integration) {
  std::lock_guard lock(world_mutex());
  world().cloud_files_platform = {build, revision, integration};
}

void standin_declare_placeholder(const wchar_t* path, std::uint32_t attributes,
                                 std::uint32_t reparse_tag) {
  std::lock_guard lock(world_mutex());
  // Declaring the same path again replaces its attributes and reparse tag.
  world().placeholders[path] = {attributes, reparse_tag};
}

const wchar_t* standin_requests() {
  std::lock_guard lock(world_mutex());
  return returned_text(joined_lines(world().requests));
}

void standin_clear_requests() {
  std::lock_guard lock(world_mutex());
  world().requests.clear();
}

const wchar_t* standin_outstanding_resources() {
  // Waiting before the world mutex is taken lets queued completions finish and drop their
  // operation state, so operations still in flight are not counted as leaks; open handles, tracked
  // resources and live sync-root connections follow in that order.
  wait_for_completions();
  std::vector<std::wstring> lines = handle_table().describe_open();
  for (std::wstring& line : resource_tracker().describe_outstanding()) lines.push_back(std::move(line));
  {
    std::lock_guard lock(world_mutex());
    for (const auto& [key, path] : world().connections) lines.push_back(L"connection: " + path);
  }
  return returned_text(joined_lines(lines));
}

}  // extern "C"
