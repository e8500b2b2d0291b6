#pragma once

// Creating named kernel objects (events, mutexes, file mappings) and mapping
// views.
// A named creation may meet an object of that name that already exists: the
// system then hands out that object, and already_existed says so, leaving
// the decision to the caller. Errors are Win32 codes.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <expected>

#include "vantile/win/unique_handle.h"

namespace vantile::win {

struct CreatedObject {
  UniqueHandle handle;
  bool already_existed = false;
};

enum class EventReset { automatic, manual };

// name: NUL-terminated, or nullptr for an unnamed event. Default security.
std::expected<CreatedObject, DWORD> create_event(const wchar_t* name, EventReset reset, bool initially_set);

// A mutex that nobody owns yet. name: as for create_event. Default security.
std::expected<CreatedObject, DWORD> create_mutex(const wchar_t* name);

// A read/write mapping of size bytes backed by the paging file.
std::expected<CreatedObject, DWORD> create_paging_file_mapping(const wchar_t* name, std::uint32_t size);

struct MappedViewTraits {
  static void* invalid() noexcept { return nullptr; }
  static bool valid(void* view) noexcept { return view != nullptr; }
  static void close(void* view) noexcept { ::UnmapViewOfFile(view); }
};
using UniqueMappedView = Unique<void*, MappedViewTraits>;

// Maps the first size bytes of a mapping with full access.
std::expected<UniqueMappedView, DWORD> map_view(HANDLE mapping, std::size_t size);

}  // namespace vantile::win
