#pragma once

// Move-only owners of Win32 handles. Each kind of handle is described by a
// small traits type that says which values are invalid and how to close one.

#include <windows.h>

#include <utility>

namespace vantile::win {

template <class T, class Traits>
class Unique {
 public:
  Unique() noexcept = default;
  explicit Unique(T value) noexcept : value_(value) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  Unique(Unique&& other) noexcept : value_(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Unique() { reset(); }

  T get() const noexcept { return value_; }
  bool valid() const noexcept { return Traits::valid(value_); }
  explicit operator bool() const noexcept { return valid(); }

  // Closing keeps GetLastError() intact: callers often read it after the
  // failed call that made them drop an owner.
  void reset(T value = Traits::invalid()) noexcept {
    if (Traits::valid(value_)) {
      const DWORD saved = ::GetLastError();
      Traits::close(value_);
      ::SetLastError(saved);
    }
    value_ = value;
  }

  [[nodiscard]] T release() noexcept { return std::exchange(value_, Traits::invalid()); }

 private:
  T value_ = Traits::invalid();
};

// Handles for which null means "none" (processes, threads, events, mutexes,
// mappings). INVALID_HANDLE_VALUE is refused too, because it is a real
// pseudo-handle value that must never be closed by us.
struct KernelHandleTraits {
  static HANDLE invalid() noexcept { return nullptr; }
  static bool valid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
using UniqueHandle = Unique<HANDLE, KernelHandleTraits>;

// File handles, for which CreateFileW reports failure as INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool valid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { ::CloseHandle(h); }
};
using UniqueFile = Unique<HANDLE, FileHandleTraits>;

}  // namespace vantile::win
