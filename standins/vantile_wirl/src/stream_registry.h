#pragma once

// Process-wide state behind the test hooks: the open server streams that
// tests take and drive, and the live clients that can be asked to invalidate.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "call.h"

namespace vantile_wirl {

class StreamRegistry {
 public:
  static StreamRegistry& instance();

  void add_stream(const std::shared_ptr<Call>& call);
  // The id of an untaken open stream on `path`; 0 when none came in time.
  uint64_t take_stream(std::string_view path, std::chrono::milliseconds timeout);
  // Null once the stream's terminal callback has run.
  std::shared_ptr<Call> find_stream(uint64_t id);
  // Called on the client's thread after the terminal callback returned.
  void stream_closed(uint64_t id);
  bool wait_closed(uint64_t id, std::chrono::milliseconds timeout);

  void add_client(const std::shared_ptr<ClientEnd>& client);
  std::vector<std::shared_ptr<ClientEnd>> live_clients();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<uint64_t, std::shared_ptr<Call>> open_;
  std::deque<uint64_t> untaken_;
  std::vector<std::weak_ptr<ClientEnd>> clients_;
};

}  // namespace vantile_wirl
