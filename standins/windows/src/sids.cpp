/*
 * Converts SIDs between text like S-1-5-32-544 and the binary layout: revision byte, sub-authority
 * count, a six-byte big-endian authority, then each sub-authority as four little-endian bytes.
 * sid_text turns sid_bytes output back into text.
 */
#include "sids.h"

#include <cwchar>

namespace windows_standin {

namespace {
constexpr BYTE kRevision = 1;
constexpr int kMaxSubAuthorities = 15;
}  // namespace

std::vector<BYTE> sid_bytes(const std::wstring& text) {
  // S-<revision>-<authority>-<sub authority>...
  if (text.rfind(L"S-1-", 0) != 0) return {};
  std::vector<unsigned long long> numbers;
  // Parsing starts after the prefix; e.g. S-1-5-32-544 yields 5, 32, 544, so two sub-authorities
  // and 16 bytes.
  const wchar_t* cursor = text.c_str() + 4;
  while (*cursor) {
    wchar_t* end = nullptr;
    numbers.push_back(std::wcstoull(cursor, &end, 10));
    // A character other than a dash or the end after a number, as in S-1-5x, makes the text
    // invalid.
    if (end == cursor || (*end != L'-' && *end != L'\0')) return {};
    cursor = *end ? end + 1 : end;
  }
  if (numbers.empty() || numbers.size() - 1 > kMaxSubAuthorities) return {};
  std::vector<BYTE> bytes{kRevision, static_cast<BYTE>(numbers.size() - 1)};
  const unsigned long long authority = numbers[0];
  for (int shift = 40; shift >= 0; shift -= 8) bytes.push_back(static_cast<BYTE>(authority >> shift));
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    const auto value = static_cast<DWORD>(numbers[i]);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(value >> shift));
  }
  return bytes;
}

std::optional<std::wstring> sid_text(const void* sid) {
  if (!sid) return std::nullopt;
  const auto* bytes = static_cast<const BYTE*>(sid);
  // The buffer must hold 8 bytes plus 4 per sub-authority; only the revision and count are
  // checked.
  if (bytes[0] != kRevision || bytes[1] > kMaxSubAuthorities) return std::nullopt;
  unsigned long long authority = 0;
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | bytes[i];
  std::wstring text = L"S-1-" + std::to_wstring(authority);
  for (int i = 0; i < bytes[1]; ++i) {
    DWORD value = 0;
    for (int b = 3; b >= 0; --b) value = (value << 8) | bytes[8 + 4 * i + b];
    text += L"-" + std::to_wstring(value);
  }
  return text;
}

}  // namespace windows_standin
