/*
 * Renders a LoggingError for display. An io error joins its static context with the OS error text;
 * the other kind has fixed text.
 */
#include "installer/logging/drain/logging_error.h"

#include <fmt/format.h>

namespace vantile::logging {

std::string LoggingError::display_text() const {
  switch (kind) {
    case Kind::io:
      return fmt::format("{}: {}", context, error.text);
    case Kind::worker_exited_before_startup:
      break;
  }
  return "trace ingestor worker exited before startup completed";
}

}  // namespace vantile::logging
