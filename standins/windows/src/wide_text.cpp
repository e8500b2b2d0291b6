#include "wide_text.h"

#include <cstdio>

namespace windows_standin {

std::wstring hex_text(std::uint64_t value) {
  wchar_t text[24];
  std::swprintf(text, 24, L"0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::vector<std::wstring> split_text(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : text) {
    if (c == separator) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::wstring join_text(const std::vector<std::wstring>& parts, std::wstring_view separator) {
  std::wstring text;
  for (const std::wstring& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace windows_standin
