#pragma once

// The outermost drain of the installer logger: passes records to the inner
// logger and answers flush requests, which end the current compressed chunk
// right after the next bytes the writer receives.

#include "installer/logging/writer/log_writer.h"
#include "vantile/events/logger_handle.h"

namespace vantile::logging {

class FlushingDrain final : public events::Drain {
 public:
  FlushingDrain(events::LoggerHandle inner, FlushFlag flush_flag);

  void log(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) override {
    inner_.drain().log(record, logger_pairs);
  }
  bool is_enabled(events::LogLevel level) const override { return events::level_index(level) < 5; }

  // Sets the flag, then logs "Flushing installer log on request" at Info,
  // so that record itself ends the chunk.
  void request_flush() override;

 private:
  events::LoggerHandle inner_;
  FlushFlag flush_flag_;
};

}  // namespace vantile::logging
