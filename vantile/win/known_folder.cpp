#include "vantile/win/known_folder.h"

#include <objbase.h>

#include <memory>

#include "vantile/win/os_error.h"

namespace vantile::win {

std::expected<std::filesystem::path, std::string> known_folder_path(const KNOWNFOLDERID& id) {
  PWSTR raw = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &raw);
  // The shell may hand out a buffer even when it fails; it is ours to free
  // either way.
  std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(raw, &::CoTaskMemFree);
  if (FAILED(result)) return std::unexpected("SHGetKnownFolderPath failed: " + hresult_text(result));
  return std::filesystem::path(std::wstring(raw != nullptr ? raw : L""));
}

}  // namespace vantile::win
