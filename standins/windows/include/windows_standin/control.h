#pragma once

// The control interface through which tests set up the simulated machine and
// read what the modules did to it. Tests reach it with ctypes (see
// control/windows_standin.py). Texts returned stay valid until the calling
// thread's next call that returns a text.

#include <cstdint>

#include "windows_standin/api.h"

extern "C" {

// The default machine: session 0 (Services, disconnected) and session 1
// (console, active); processes 0, 4 and the caller (pid 4000, session 1, an
// ordinary user); no packages; an empty registry apart from SOFTWARE and the
// SyncRootManager key; no sync roots.
STANDIN_API void standin_reset();

STANDIN_API void standin_set_caller(const wchar_t* user_sid, int administrator,
                                    std::uint32_t session, std::uint32_t pid);
// mode 0: operations complete before they are returned; 1: on the
// completion thread after delay_ms.
STANDIN_API void standin_set_completion(int mode, std::uint32_t delay_ms);
// Makes the named call fail (kind 0), or its operation end with status Error
// (1), Canceled (2) or a deployment result with this extended error code and
// text (3); times: how many calls, -1 for all; after: how many calls go
// through before the first one fails.
STANDIN_API void standin_fail(const wchar_t* point, int kind, std::int32_t code,
                              const wchar_t* text, int times, int after);

// users: SIDs separated by ";"; empty: the caller.
STANDIN_API void standin_add_package(const wchar_t* family, const wchar_t* full_name,
                                     std::uint16_t major, std::uint16_t minor,
                                     std::uint16_t build, std::uint16_t revision,
                                     std::uint32_t status_flags, const wchar_t* external_path,
                                     const wchar_t* installed_path, const wchar_t* users);
// One line per package: its full name, a blank and its users joined by ";".
STANDIN_API const wchar_t* standin_packages();
STANDIN_API const wchar_t* standin_provisioned_families();
STANDIN_API void standin_set_default_package_volume(const wchar_t* path);

// names separated by ";".
STANDIN_API void standin_set_store_updates(const wchar_t* names);
STANDIN_API void standin_set_can_silently_download(int value);

STANDIN_API void standin_clear_sessions();
STANDIN_API void standin_add_session(std::uint32_t id, int state);
STANDIN_API void standin_set_console_session(std::uint32_t id);
// flags: 1 cannot be opened, 2 its token cannot be opened, 4 its image name
// cannot be read.
STANDIN_API void standin_add_process(std::uint32_t pid, std::uint32_t session,
                                     const wchar_t* image_path, const wchar_t* user_sid,
                                     const wchar_t* package_full_name, std::uint32_t flags);
// One line per process, in the system's list order: its id, session, user
// SID and image, separated by tabs.
STANDIN_API const wchar_t* standin_processes();
STANDIN_API void standin_add_program(const wchar_t* path);
STANDIN_API void standin_add_application(const wchar_t* app_user_model_id);

// view: 32 or 64. A key created here inherits its parent's access list.
STANDIN_API int standin_registry_create_key(int view, const wchar_t* path);
// "" when the key does not exist; otherwise "explicit" or "inherited" (and
// " defaulted"), then one line per entry: "allow|deny <sid> 0x<mask> 0x<flags>".
STANDIN_API const wchar_t* standin_registry_key_security(int view, const wchar_t* path);
// The rights the key's list grants a token with these SIDs (";"-separated).
STANDIN_API std::uint32_t standin_registry_granted_access(int view, const wchar_t* path,
                                                          const wchar_t* sids);

// Registry values as Windows stores them: data are the stored bytes (text
// types in UTF-16LE). Setting a value creates its key.
STANDIN_API void standin_registry_set_value(int view, const wchar_t* path, const wchar_t* name,
                                            std::uint32_t type, const std::uint8_t* data,
                                            std::uint32_t size);
// The value's size in bytes (its type in *type, as much data as fits in
// buffer), or -1 when the key or the value does not exist.
STANDIN_API std::int64_t standin_registry_value(int view, const wchar_t* path, const wchar_t* name,
                                                std::uint32_t* type, std::uint8_t* buffer,
                                                std::uint32_t capacity);
// Subkey names in enumeration order, one a line; value names in their order.
STANDIN_API const wchar_t* standin_registry_subkeys(int view, const wchar_t* path);
STANDIN_API const wchar_t* standin_registry_values(int view, const wchar_t* path);
// Deletes the key with everything below it; 0 when it did not exist.
STANDIN_API int standin_registry_delete_key(int view, const wchar_t* path);

// Cloud Files. The Flags value (REG_DWORD) that a registration writes.
STANDIN_API void standin_set_sync_root_flags(std::uint32_t flags);
// A registration made outside the module, as Register makes it.
STANDIN_API void standin_add_sync_root(const wchar_t* id, const wchar_t* path,
                                       std::int32_t hydration_policy,
                                       std::uint32_t hydration_policy_modifier);
// One line per registration, its fields separated by tabs: id, path,
// display name, icon, version, in-sync policy, hydration policy, modifier,
// population policy, hardlink policy, allow pinning (0/1), recycle-bin URI.
STANDIN_API const wchar_t* standin_sync_roots();
STANDIN_API void standin_set_cloud_files_platform(std::uint32_t build, std::uint32_t revision,
                                                  std::uint32_t integration);
// FindFirstFileW reports these attributes and this reparse tag for the
// (existing) host file.
STANDIN_API void standin_declare_placeholder(const wchar_t* path, std::uint32_t attributes,
                                             std::uint32_t reparse_tag);

// Every request in order, one a line.
STANDIN_API const wchar_t* standin_requests();
STANDIN_API void standin_clear_requests();
// What is still open or allocated (handles, memory, sync-root connections),
// one a line, once every started completion has run: "" when nothing leaked.
STANDIN_API const wchar_t* standin_outstanding_resources();

}  // extern "C"
