/*
 * Converts between UTF-8 and UTF-16 with MultiByteToWideChar and WideCharToMultiByte, each in two
 * passes. The first pass, with no buffer, returns the needed length; the second fills a string of
 * exactly that size. Empty input returns early, because the API reports a zero-length source as a
 * failure. to_utf8 passes WC_ERR_INVALID_CHARS, so an unpaired surrogate makes the conversion fail
 * and yields nullopt. to_utf8_lossy passes no flags, so the surrogate is substituted instead.
 */
#include "vantile/win/wide_string.h"

#include <windows.h>

namespace vantile::win {

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // An explicit length means no terminating NUL is needed, and embedded NULs are converted like
  // any other character.
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

namespace {

std::string convert(std::wstring_view utf16, DWORD flags) {
  const int size = static_cast<int>(utf16.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace

std::optional<std::string> to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return std::string{};
  std::string utf8 = convert(utf16, WC_ERR_INVALID_CHARS);
  // Non-empty input yields empty output only when the conversion failed, so an empty result means
  // invalid text.
  if (utf8.empty()) return std::nullopt;
  return utf8;
}

std::string to_utf8_lossy(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  return convert(utf16, 0);
}

}  // namespace vantile::win
