/*
 * Assembles the installer logger from the file end inward. The sink's writer and the later root
 * share one flush flag. The drain thread starts on the channel before the InstallerDrain that
 * feeds it exists. init_installer_logging then wraps the result in the FlushingDrain root.
 */
#include "installer/logging/drain/installer_logging.h"

#include "installer/logging/drain/flushing_drain.h"
#include "installer/logging/drain/installer_drain.h"
#include "installer/logging/drain/log_file_drain.h"

namespace vantile::logging {

InstallerLogger build_installer_logger(const std::filesystem::path& folder, std::uint8_t filter_level,
                                       ChunkCallback on_chunk_written) {
  auto flush_flag = std::make_shared<std::atomic<bool>>(false);
  // The writer inside the sink holds one reference to the flag; the other travels in the result
  // for the root.
  auto sink = std::make_unique<LogFileDrain>(folder, flush_flag, std::move(on_chunk_written));
  auto channel = std::make_shared<LogChannel>();
  // The channel is copied into the drain thread and the guard here, then moved into the
  // InstallerDrain, so both ends share it.
  LoggingGuard guard = start_drain_thread(channel, std::move(sink));
  events::LoggerHandle inner(std::make_shared<InstallerDrain>(std::move(channel), filter_level));
  return InstallerLogger{std::move(inner), std::move(flush_flag), std::move(guard)};
}

std::expected<InstallerLogging, LoggingError> init_installer_logging(const std::filesystem::path& folder,
                                                                    std::uint8_t filter_level,
                                                                    ChunkCallback on_chunk_written) {
  // When the folder cannot be created, nothing is built and no thread starts; the OS error is kept
  // in the result.
  if (auto created = system_log_file_system().create_directories(folder); !created)
    return std::unexpected(LoggingError::io("create installer log directory", std::move(created.error())));
  InstallerLogger built = build_installer_logger(folder, filter_level, std::move(on_chunk_written));
  events::LoggerHandle root(std::make_shared<FlushingDrain>(std::move(built.inner), std::move(built.flush_flag)));
  return InstallerLogging{std::move(root), std::move(built.guard)};
}

}  // namespace vantile::logging
