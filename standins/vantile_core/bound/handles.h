// Handing out and checking the library's handles through the ownership
// ledger, and the errno a failing call leaves.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/ownership_ledger.h"

namespace vantile_core::bound {

// Enters a new object under `kind` and returns it as the caller sees it.
template <typename Object>
Object* hand_out(std::string_view kind, Object* object) {
  ledger::enter(kind, object);
  return object;
}

// The object behind a live handle of `kind`, or null with errno EBADF.
template <typename Object>
Object* use(std::string_view kind, const void* handle) {
  if (handle == nullptr || !ledger::is_live(kind, handle)) {
    errno = EBADF;
    return nullptr;
  }
  return static_cast<Object*>(const_cast<void*>(handle));
}

// Ends a handle: deletes the object when it was live; otherwise the ledger
// keeps the fault and the memory is left alone. Null does nothing.
template <typename Object>
void take_back_and_delete(std::string_view kind, const void* handle, std::string_view function) {
  if (handle == nullptr) return;
  if (ledger::take_back(kind, handle, function)) {
    delete static_cast<Object*>(const_cast<void*>(handle));
  }
}

// Buffers that go back together with their length are entered under a kind
// that carries the length ("features (12 bytes)"), so that giving one back
// with another length is a fault rather than a silent success.
std::string sized_kind(std::string_view kind, std::uint64_t count, std::string_view unit);

// A NUL-terminated copy of `text` entered under `kind`, and its release.
char* hand_out_text(std::string_view kind, std::string_view text);
void take_back_text(std::string_view kind, char* text, std::string_view function);

// A copy of `bytes` entered under sized_kind(kind, size, "bytes"), with its
// size through `length` (when not null); null for no bytes. And its release.
unsigned char* hand_out_bytes(std::string_view kind, std::string_view bytes,
                              std::uintptr_t* length);
void take_back_bytes(std::string_view kind, unsigned char* bytes, std::uintptr_t length,
                     std::string_view function);

// Sets errno and passes `result` on, for one-line failure returns.
template <typename Result>
Result fail(int error, Result result) {
  errno = error;
  return result;
}

inline void fail(int error) { errno = error; }

}  // namespace vantile_core::bound
