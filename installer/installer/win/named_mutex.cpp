/*
 * Acquires a named kernel mutex only when this call creates the name. It converts the name to
 * UTF-8, creates the mutex, refuses a name that already existed, then waits for ownership within
 * the given timeout. On success the handle moves into an OwnedMutex inside a NamedMutexGuard.
 * Destroying the guard releases ownership before the handle closes.
 */
#include "installer/installer/win/named_mutex.h"

#include <windows.h>

#include <string>

#include "vantile/win/kernel_object.h"
#include "vantile/win/os_error.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer {

namespace {

class OwnedMutex final : public HeldMutex {
 public:
  explicit OwnedMutex(win::UniqueHandle handle) : handle_(std::move(handle)) {}
  // Release first: closing the handle does not give up ownership, so the
  // mutex would stay owned by this thread, and every other waiter blocked,
  // until the thread ends.
  ~OwnedMutex() override { ::ReleaseMutex(handle_.get()); }

 private:
  win::UniqueHandle handle_;
};

// Win32 codes are shown through their HRESULT form, the same text the tests build to compare
// against.
std::string error_text(DWORD code) {
  return win::hresult_text(win::hresult_from_win32(static_cast<std::int32_t>(code)));
}

}  // namespace

std::expected<NamedMutexGuard, NamedMutexError> NamedMutex::acquire(std::wstring_view name,
                                                                    MutexTimeout timeout) {
  const std::optional<std::string> name_text = win::to_utf8(name);
  if (!name_text)
    return std::unexpected(NamedMutexError{
        NamedMutexError::InvalidName{"mutex name contains invalid UTF-16 characters"}});

  auto created = win::create_mutex(std::wstring(name).c_str());
  if (!created)
    return std::unexpected(
        NamedMutexError{NamedMutexError::CreateFailed{"CreateMutexW failed: " + error_text(created.error())}});
  // The handle inside created closes on this return, so a refused call adds no lasting handle to
  // the name.
  if (created->already_existed)
    return std::unexpected(NamedMutexError{NamedMutexError::AlreadyExists{*name_text}});
  win::UniqueHandle handle = std::move(created->handle);

  // The timeout is checked only after creation. If it does not fit, the return drops the handle
  // just created.
  const std::optional<std::uint32_t> milliseconds = timeout_milliseconds(timeout);
  if (!milliseconds)
    return std::unexpected(NamedMutexError{
        NamedMutexError::InvalidTimeout{"Provided Timeout could not be converted into u32"}});

  switch (::WaitForSingleObject(handle.get(), *milliseconds)) {
    case WAIT_OBJECT_0:
    // An abandoned mutex still passes ownership to this thread, so it counts as acquired.
    case WAIT_ABANDONED:
      return NamedMutexGuard(*name_text, std::make_unique<OwnedMutex>(std::move(handle)));
    case WAIT_TIMEOUT:
      return std::unexpected(NamedMutexError{NamedMutexError::TimedOut{*name_text}});
    default:
      return std::unexpected(NamedMutexError{
          NamedMutexError::CreateFailed{"WaitForSingleObject failed: " + error_text(::GetLastError())}});
  }
}

}  // namespace vantile::installer
