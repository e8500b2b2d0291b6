// One engine of the stand-in: the queue of events waiting to be received,
// and the engine's own thread, which delivers log events and gives back what
// the engine took over when it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/event_logger.h"
#include "engine/handover.h"
#include "engine/library_buffer.h"

namespace vantile_core::engine {

class Engine {
 public:
  explicit Engine(Handover handover);
  // Ends the thread after the work already posted; it gives back the handover.
  // Use destroy(), which also serves the engine's own thread.
  ~Engine();
  static void destroy(Engine* engine);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::int32_t send(std::string_view message);
  // Success with nullopt when nothing is queued (after stop: EENGINESTOPPED).
  std::int32_t receive(std::optional<LibraryBuffer>& event);
  // Never waits: read without any lock.
  std::uint64_t queue_length() const { return queued_.load(); }
  void stop() { stopped_.store(true); }

  // False when the engine's thread no longer takes work.
  bool emit_and_wait(LogBatch batch);
  bool start_chatter(std::string event, std::chrono::microseconds interval);

 private:
  bool post(std::function<void()> work);
  void run();
  bool wait_for_receive_call(std::uint64_t seen);

  std::mutex queue_mutex_;
  std::deque<std::string> queue_;
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<bool> stopped_{false};

  // Counts receive calls, so a "hold:" send can wait for one.
  std::mutex receive_calls_mutex_;
  std::condition_variable receive_called_;
  std::uint64_t receive_calls_ = 0;

  std::mutex work_mutex_;
  std::condition_variable work_posted_;
  std::deque<std::function<void()>> work_;
  bool ending_ = false;
  bool deletes_itself_ = false;
  std::optional<std::string> chatter_;
  std::chrono::microseconds chatter_interval_{0};

  Handover handover_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace vantile_core::engine
