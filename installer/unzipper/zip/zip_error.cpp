/*
 * Builds the text shown for a ZipError. Three kinds put a fixed prefix before reason; FileNotFound
 * and InvalidPassword give a fixed sentence and ignore reason.
 */
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

std::string ZipError::display_text() const {
  switch (kind) {
    case ZipErrorKind::Io: return "i/o error: " + reason;
    case ZipErrorKind::InvalidArchive: return "invalid Zip archive: " + reason;
    case ZipErrorKind::UnsupportedArchive: return "unsupported Zip archive: " + reason;
    case ZipErrorKind::FileNotFound: return "specified file not found in archive";
    case ZipErrorKind::InvalidPassword: return "The password provided is incorrect";
  }
  // Reached only for a value outside the enumerators; the bare reason is shown.
  return reason;
}

}  // namespace vantile::unzipper::zip
