#pragma once

// Setting up the installer log. The chain of the root logger, outermost
// first: FlushingDrain -> inner logger -> InstallerDrain (level filter,
// channel of 4096 messages) -> drain thread "INSTALLER_LOGGER" ->
// LogFileDrain -> LogWriter -> compressed files in the log folder.
//
//   auto logging = init_installer_logging(folder, 5, nullptr);
//   if (!logging) { warn(logging.error().display_text()); ... }
//   LOGGER.scope(registry, logging->logger, run);
//   // destroying *logging ends the drain thread and finalizes the file

#include <cstdint>
#include <expected>
#include <filesystem>

#include "installer/logging/drain/logging_error.h"
#include "installer/logging/drain/logging_guard.h"
#include "installer/logging/writer/log_writer.h"
#include "vantile/events/logger_handle.h"

namespace vantile::logging {

// The filter level the installer uses: every level but Trace.
inline constexpr std::uint8_t kInstallerLogFilterLevel = 5;

struct InstallerLogger {
  events::LoggerHandle inner;  // InstallerDrain, no logger pairs
  FlushFlag flush_flag;
  LoggingGuard guard;
};

// Everything below the root logger. Starts the drain thread; opens no file.
InstallerLogger build_installer_logger(const std::filesystem::path& folder, std::uint8_t filter_level,
                                       ChunkCallback on_chunk_written);

struct InstallerLogging {
  events::LoggerHandle logger;  // the root: FlushingDrain
  // Declared last so it goes first: the drain thread has ended and the log
  // file is final before the root handle is released.
  LoggingGuard guard;
};

// Creates the folder (with its parents) and builds the installer logger.
// Fails only when the folder cannot be created ("create installer log
// directory").
std::expected<InstallerLogging, LoggingError> init_installer_logging(const std::filesystem::path& folder,
                                                                    std::uint8_t filter_level,
                                                                    ChunkCallback on_chunk_written);

}  // namespace vantile::logging
