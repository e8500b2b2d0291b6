/*
 * Reads sync root ids by their "!" separators without copying: the functions return views into the
 * caller's id, valid only as long as it.
 */
#include "modules/placemark/sync_root_id.h"

namespace placemark {

namespace {

constexpr std::wstring_view kProductWord = L"Vantile";
constexpr std::wstring_view kPersonalSuffix = L"!personal";
constexpr std::wstring_view kBusinessSuffix = L"!business";
constexpr std::wstring_view kMountedPrefix = L"mounted_";

// ASCII only, whatever the locale: a letter of another script bounds a token.
constexpr bool is_ascii_alphanumeric(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::optional<SyncRootIdKind> classify_sync_root_id(std::wstring_view id, bool include_mounted) {
  const std::size_t first = id.find(L'!');
  // With no "!", first is npos and the whole id is compared, so the bare product word is Plain.
  if (id.substr(0, first) != kProductWord) return std::nullopt;
  if (id.ends_with(kPersonalSuffix) || id.ends_with(kBusinessSuffix)) return SyncRootIdKind::Suffixed;
  // E.g. an id whose last part is mounted_a1 is Suffixed only when mounted roots are included,
  // else Plain.
  if (include_mounted && first != std::wstring_view::npos &&
      id.substr(id.rfind(L'!') + 1).starts_with(kMountedPrefix))
    return SyncRootIdKind::Suffixed;
  return SyncRootIdKind::Plain;
}

std::wstring_view sync_root_id_user_part(std::wstring_view id) {
  const std::size_t first = id.find(L'!');
  if (first == std::wstring_view::npos) return id;
  const std::size_t last = id.rfind(L'!');
  // E.g. x!S-1-5!personal and x!S-1-5 both give S-1-5.
  if (last == first) return id.substr(first + 1);
  return id.substr(first + 1, last - first - 1);
}

bool sync_root_id_contains_token(std::wstring_view id, std::wstring_view text) {
  if (text.empty()) return true;
  // Every occurrence is tried, overlapping ones too: "u1" is a token in
  // "Vantile!u1x!u1" only at its second occurrence.
  for (std::size_t at = id.find(text); at != std::wstring_view::npos; at = id.find(text, at + 1)) {
    const std::size_t end = at + text.size();
    // A "!", "-", "_" or non-ASCII letter before the match bounds it; an ASCII letter or digit
    // does not, so "a1" is not a token of "xa1".
    const bool bounded_before = at == 0 || !is_ascii_alphanumeric(id[at - 1]);
    const bool bounded_after = end == id.size() || !is_ascii_alphanumeric(id[end]);
    if (bounded_before && bounded_after) return true;
  }
  return false;
}

}  // namespace placemark
