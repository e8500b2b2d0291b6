/*
 * Creates events, mutexes and paging-file mappings, each passed through created(), which turns the
 * raw handle and the last error into a CreatedObject or the error code. map_view wraps a mapped
 * view in an owner.
 */
#include "vantile/win/kernel_object.h"

namespace vantile::win {

namespace {

std::expected<CreatedObject, DWORD> created(HANDLE handle) {
  // On success too: a named creation that met an existing object reports
  // ERROR_ALREADY_EXISTS here.
  const DWORD error = ::GetLastError();
  if (handle == nullptr) return std::unexpected(error);
  return CreatedObject{UniqueHandle(handle), error == ERROR_ALREADY_EXISTS};
}

}  // namespace

std::expected<CreatedObject, DWORD> create_event(const wchar_t* name, EventReset reset, bool initially_set) {
  // Only EventReset::manual sets CreateEventW's manual-reset flag; automatic passes false.
  return created(::CreateEventW(nullptr, reset == EventReset::manual, initially_set, name));
}

std::expected<CreatedObject, DWORD> create_mutex(const wchar_t* name) {
  return created(::CreateMutexW(nullptr, FALSE, name));
}

std::expected<CreatedObject, DWORD> create_paging_file_mapping(const wchar_t* name, std::uint32_t size) {
  // INVALID_HANDLE_VALUE as the file selects paging-file backing; the high size word is 0 because
  // size is 32-bit.
  return created(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name));
}

std::expected<UniqueMappedView, DWORD> map_view(HANDLE mapping, std::size_t size) {
  void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (view == nullptr) return std::unexpected(::GetLastError());
  return UniqueMappedView(view);
}

}  // namespace vantile::win
