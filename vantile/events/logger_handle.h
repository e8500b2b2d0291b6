#pragma once

// A cloneable handle to a shared drain and a shared list of logger pairs.
// Copies share both through atomic reference counts, so handles may be
// copied and dropped on any thread; the drain goes with its last handle.

#include <memory>

#include "vantile/events/log_record.h"

namespace vantile::events {

// Where records go. Must be safe to call from several threads at once; never
// reports an error to the log site.
class Drain {
 public:
  virtual ~Drain() = default;
  virtual void log(const LogRecord& record, const LoggerPairs& logger_pairs) = 0;
  virtual bool is_enabled(LogLevel level) const = 0;
  // Only the installer logger's outermost drain answers this.
  virtual void request_flush() {}
};

class LoggerHandle {
 public:
  explicit LoggerHandle(std::shared_ptr<Drain> drain,
                        std::shared_ptr<const LoggerPairs> pairs = nullptr);

  void log(const LogRecord& record) const { drain_->log(record, *pairs_); }

  Drain& drain() const noexcept { return *drain_; }
  const LoggerPairs& pairs() const noexcept { return *pairs_; }

 private:
  std::shared_ptr<Drain> drain_;
  std::shared_ptr<const LoggerPairs> pairs_;
};

}  // namespace vantile::events
