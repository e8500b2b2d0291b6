#pragma once

// The failure of an extraction: a kind, which selects the exit code, and the
// display text that follows "Error: ".

#include <string>

#include "installer/unzipper/os/system_error.h"
#include "installer/unzipper/zip/entry_read_error.h"

namespace vantile::unzipper {

enum class ExtractErrorKind {
  NotFound,      // exit code 1
  InvalidData,   // exit code 2
  InvalidInput,  // exit code 3
  Other,         // exit code 4
};

int exit_code(ExtractErrorKind kind) noexcept;

struct ExtractError {
  ExtractErrorKind kind;
  std::string text;

  // A system error passes up unchanged: its kind and its text.
  static ExtractError from_system(const SystemError& error);
  // A failure while an entry's data is copied passes up unchanged as well.
  static ExtractError from_entry_read(const zip::EntryReadError& error);
};

}  // namespace vantile::unzipper
