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
// ordinary user); no packages; an empty registry apart from SOFTWARE.
STANDIN_API void standin_reset();

STANDIN_API void standin_set_caller(const wchar_t* user_sid, int administrator,
                                    std::uint32_t session, std::uint32_t pid);
// mode 0: operations complete before they are returned; 1: on the
// completion thread after delay_ms.
STANDIN_API void standin_set_completion(int mode, std::uint32_t delay_ms);
// Makes the named call fail (kind 0), or its operation end with status Error
// (1), Canceled (2) or a deployment result with this extended error code and
// text (3); times: how many calls, -1 for all.
STANDIN_API void standin_fail(const wchar_t* point, int kind, std::int32_t code,
                              const wchar_t* text, int times);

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

// Every request in order, one a line.
STANDIN_API const wchar_t* standin_requests();
STANDIN_API void standin_clear_requests();
// What is still open or allocated, one a line, once every started
// completion has run: "" when nothing leaked.
STANDIN_API const wchar_t* standin_outstanding_resources();

}  // extern "C"
