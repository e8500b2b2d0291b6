#pragma once

// Entry names as UTF-8. An archive stores a name in UTF-8 when the entry's
// language-encoding flag (bit 11) is set and in code page 437 otherwise.

#include <cstddef>
#include <span>
#include <string>

namespace vantile::unzipper::zip {

// Replaces `out` with the decoded name. Invalid UTF-8 sequences become
// U+FFFD, so the result is always valid UTF-8 (a NUL stays a NUL).
void decode_entry_name(std::span<const std::byte> raw, bool utf8_flag, std::string& out);

}  // namespace vantile::unzipper::zip
