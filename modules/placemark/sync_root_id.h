#pragma once

// How the walks over the SyncRootManager entries read a sync root id: parts
// separated by "!", the first the product word for the client's own ids.
// Portable: no Windows types.

#include <optional>
#include <string_view>

namespace placemark {

enum class SyncRootIdKind : int {
  Plain = 0,
  // Ends with "!personal" or "!business"; with mounted account roots
  // included, also a last part beginning with "mounted_".
  Suffixed = 1,
};

// No kind (nullopt) for an id whose first part is not exactly "Vantile".
std::optional<SyncRootIdKind> classify_sync_root_id(std::wstring_view id, bool include_mounted);

// The text between the first and the last "!"; with a single "!", the text
// after it; with none, the whole id.
std::wstring_view sync_root_id_user_part(std::wstring_view id);

// Whether the text stands in the id as a whole token: at some occurrence,
// neither the character right before it nor the one right after it is an
// ASCII letter or digit (the ends of the id count as boundaries).
// Case-sensitive; an empty text is in every id. A plain substring test would
// take one user's roots for another's, since the SIDs of one machine's users
// can begin alike (RID 1104 and RID 11045), and an account "a1" for "a10".
// Whole "!"-separated parts would be too strict: an account's mounted root
// holds the account's id after "mounted_" in its last part.
bool sync_root_id_contains_token(std::wstring_view id, std::wstring_view text);

}  // namespace placemark
