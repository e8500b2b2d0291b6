/*
 * Maps extraction failure kinds to process exit codes and turns system and entry-read errors into
 * ExtractError, keeping the source text.
 */
#include "installer/unzipper/extract_error.h"

namespace vantile::unzipper {

int exit_code(ExtractErrorKind kind) noexcept {
  switch (kind) {
    case ExtractErrorKind::NotFound: return 1;
    case ExtractErrorKind::InvalidData: return 2;
    case ExtractErrorKind::InvalidInput: return 3;
    case ExtractErrorKind::Other: return 4;
  }
  // Reached only for a value outside the four enumerators, for example one cast from an integer;
  // it shares Other's code 4.
  return 4;
}

ExtractError ExtractError::from_system(const SystemError& error) {
  switch (error.kind) {
    case SystemErrorKind::NotFound: return {ExtractErrorKind::NotFound, error.text};
    case SystemErrorKind::InvalidInput: return {ExtractErrorKind::InvalidInput, error.text};
    case SystemErrorKind::Other: break;
  }
  return {ExtractErrorKind::Other, error.text};
}

// Corrupt Deflate data maps to InvalidInput (exit 3), while a checksum mismatch falls through to
// Other (exit 4); I/O failures reuse the system mapping.
ExtractError ExtractError::from_entry_read(const zip::EntryReadError& error) {
  switch (error.kind) {
    case zip::EntryReadErrorKind::Io: return from_system(error.system);
    case zip::EntryReadErrorKind::CorruptDeflate: return {ExtractErrorKind::InvalidInput, std::string(error.text())};
    case zip::EntryReadErrorKind::InvalidChecksum: break;
  }
  return {ExtractErrorKind::Other, std::string(error.text())};
}

}  // namespace vantile::unzipper
