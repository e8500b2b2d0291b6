/*
 * A RecordSink for tests that copies each record's text and level into a SinkLog it shares with
 * the test, so the test can read what the drain thread wrote even after that thread destroyed the
 * sink. Every change is made under the log's mutex and followed by a notify on its condition
 * variable, so a test waits with wait_for until the state it needs appears. With stall_first set,
 * the first write blocks the writing thread until the test calls unstall().
 */
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "installer/logging/drain/record_sink.h"
#include "vantile/platform/thread_name.h"

namespace vantile::logging::testing {

// What a RecordingSink saw, shared with the test: it lives on after the
// drain thread destroyed the sink.
struct SinkLog {
  // Guards every field below; changed is notified after each update, including the sink's
  // destruction.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> texts;
  std::vector<events::LogLevel> levels;
  // The name of the thread that made the most recent write.
  std::string thread_name;
  bool destroyed = false;
  // How many texts had arrived when the sink was destroyed, so a test can compare it with the
  // count seen later.
  std::size_t texts_when_destroyed = 0;

  // Stalling: the sink blocks inside its first record until unstall().
  bool stall_first = false;
  // stalled is set by the sink once it blocks; unstalled is set only by unstall().
  bool stalled = false;
  bool unstalled = false;

  // The predicate runs with the mutex held, so it may read any field directly.
  template <class Predicate>
  void wait_for(Predicate predicate) {
    std::unique_lock lock(mutex);
    changed.wait(lock, predicate);
  }
  void unstall() {
    { const std::lock_guard lock(mutex); unstalled = true; }
    changed.notify_all();
  }
};

class RecordingSink final : public RecordSink {
 public:
  explicit RecordingSink(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
  ~RecordingSink() override {
    { const std::lock_guard lock(log_->mutex);
      log_->destroyed = true;
      log_->texts_when_destroyed = log_->texts.size(); }
    log_->changed.notify_all();
  }

  void write(const QueuedRecord& record) noexcept override {
    std::unique_lock lock(log_->mutex);
    log_->texts.emplace_back(record.text);
    log_->levels.push_back(record.level);
    log_->thread_name = platform::current_thread_name();
    // Since stalled stays true, only the first record ever blocks, however many follow.
    if (log_->stall_first && !log_->stalled) {
      log_->stalled = true;
      log_->changed.notify_all();
      // Waiting releases the mutex, so the test can inspect texts and call unstall() while the
      // sink is blocked.
      log_->changed.wait(lock, [&] { return log_->unstalled; });
    }
    log_->changed.notify_all();
  }

 private:
  std::shared_ptr<SinkLog> log_;
};

}  // namespace vantile::logging::testing
