#pragma once

// What the drain thread hands each record to.

#include <string_view>

#include "vantile/events/log_record.h"

namespace vantile::logging {

// A record as it crossed the channel: message and pairs already rendered.
struct QueuedRecord {
  events::LogLevel level;
  const events::LogLocation* location;
  std::string_view text;  // message and pairs, without time, level or line break
};

// Owned and called by the drain thread only; destroyed on that thread when
// the drain ends. Never throws.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void write(const QueuedRecord& record) noexcept = 0;
};

}  // namespace vantile::logging
