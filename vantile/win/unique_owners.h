#pragma once

// Owners of Win32 memory that is neither a kernel handle nor a registry key
// (see registry_key.h): LocalAlloc'ed memory (access lists, message texts),
// environment blocks and memory the terminal services hand out.

#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include "vantile/win/unique_handle.h"

namespace vantile::win {

template <class Pointer>
struct LocalMemoryTraits {
  static Pointer invalid() noexcept { return nullptr; }
  static bool valid(Pointer memory) noexcept { return memory != nullptr; }
  static void close(Pointer memory) noexcept { ::LocalFree(memory); }
};
using UniqueAcl = Unique<PACL, LocalMemoryTraits<PACL>>;

struct EnvironmentBlockTraits {
  static LPVOID invalid() noexcept { return nullptr; }
  static bool valid(LPVOID block) noexcept { return block != nullptr; }
  static void close(LPVOID block) noexcept { ::DestroyEnvironmentBlock(block); }
};
using UniqueEnvironmentBlock = Unique<LPVOID, EnvironmentBlockTraits>;

template <class Pointer>
struct WtsMemoryTraits {
  static Pointer invalid() noexcept { return nullptr; }
  static bool valid(Pointer memory) noexcept { return memory != nullptr; }
  static void close(Pointer memory) noexcept { ::WTSFreeMemory(memory); }
};
template <class Pointer>
using UniqueWtsMemory = Unique<Pointer, WtsMemoryTraits<Pointer>>;

}  // namespace vantile::win
