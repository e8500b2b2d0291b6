/*
 * Converts between host wide text, where each wchar_t holds a whole code point, and the UTF-16LE
 * bytes and unit counts Windows uses, and also formats, splits and joins text.
 */
#include "wide_text.h"

#include <cstdio>

namespace windows_standin {

std::wstring hex_text(std::uint64_t value) {
  wchar_t text[24];
  // "0x" plus at most 16 hex digits and the terminator fit in the 24 characters.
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
    // The separator goes in only once text is non-empty, so leading empty parts vanish: {"", "b"}
    // joined by ";" gives "b".
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

std::vector<std::uint8_t> utf16_bytes(std::wstring_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  auto unit = [&](std::uint32_t u) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    // Above the BMP a code point becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00, each written low byte first.
    if (code > 0xFFFF) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
  return bytes;
}

std::wstring text_from_utf16(const std::uint8_t* bytes, std::size_t size) {
  std::wstring text;
  const std::size_t units = size / 2;
  auto unit_at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = unit_at(i);
    // A high surrogate combines only when a low surrogate follows within the data; otherwise each
    // unit is kept on its own.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    text.push_back(static_cast<wchar_t>(u));
  }
  return text;
}

std::size_t utf16_length(std::wstring_view text) {
  std::size_t units = 0;
  for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace windows_standin
