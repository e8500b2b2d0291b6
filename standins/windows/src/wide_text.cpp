#include "wide_text.h"

#include <cstdio>

namespace windows_standin {

std::wstring hex_text(std::uint64_t value) {
  wchar_t text[24];
  std::swprintf(text, 24, L"0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace windows_standin
