#pragma once

// The error of setting up installer logging and of starting the trace
// ingestor.

#include <string>
#include <string_view>

#include "installer/logging/writer/io_error.h"

namespace vantile::logging {

struct LoggingError {
  enum class Kind {
    io,                                  // "{context}: {os error}"
    worker_exited_before_startup,        // the trace worker ended without a word
  };

  Kind kind = Kind::io;
  std::string_view context;  // static text, for example "create installer log directory"
  IoError error;

  static LoggingError io(std::string_view context, IoError error) {
    return LoggingError{Kind::io, context, std::move(error)};
  }
  static LoggingError worker_exited_before_startup() {
    return LoggingError{Kind::worker_exited_before_startup, {}, {}};
  }

  std::string display_text() const;
};

}  // namespace vantile::logging
