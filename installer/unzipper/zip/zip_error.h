#pragma once

// Failures of the ZIP reader while it reads the directory and the headers of
// an archive. The display texts are the ones the extractor puts after
// "Failed to open ZIP archive: " and "Failed to read file from archive: ".

#include <string>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper::zip {

enum class ZipErrorKind {
  Io,                  // "i/o error: {}"
  InvalidArchive,      // "invalid Zip archive: {}"
  UnsupportedArchive,  // "unsupported Zip archive: {}"
  FileNotFound,        // "specified file not found in archive"
  InvalidPassword,     // "The password provided is incorrect"
};

struct ZipError {
  ZipErrorKind kind;
  std::string reason;  // the text after the colon; the system's text for Io

  static ZipError invalid(std::string reason) { return {ZipErrorKind::InvalidArchive, std::move(reason)}; }
  static ZipError unsupported(std::string reason) {
    return {ZipErrorKind::UnsupportedArchive, std::move(reason)};
  }
  static ZipError io(const SystemError& error) { return {ZipErrorKind::Io, error.text}; }

  std::string display_text() const;
};

}  // namespace vantile::unzipper::zip
