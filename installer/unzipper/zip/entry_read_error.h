#pragma once

// Failures while an entry's data is read. They pass up to the extractor
// unchanged: a system error with its own kind, or one of two fixed texts.

#include <string_view>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper::zip {

enum class EntryReadErrorKind {
  Io,               // reading the archive failed
  CorruptDeflate,   // "corrupt deflate stream"
  InvalidChecksum,  // "Invalid checksum"
};

struct EntryReadError {
  EntryReadErrorKind kind;
  SystemError system;  // for Io

  std::string_view text() const noexcept {
    switch (kind) {
      case EntryReadErrorKind::Io: return system.text;
      case EntryReadErrorKind::CorruptDeflate: return "corrupt deflate stream";
      case EntryReadErrorKind::InvalidChecksum: return "Invalid checksum";
    }
    return {};
  }
};

}  // namespace vantile::unzipper::zip
