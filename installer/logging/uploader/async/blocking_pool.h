#pragma once

// Threads for work that blocks (file reads, deletions), so that the runtime
// thread never waits on the file system. Threads are started on demand up to
// a fixed number; work queues when all of them are busy.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vantile::logging::async {

class BlockingPool {
 public:
  static constexpr std::size_t kMaxThreads = 16;

  BlockingPool() = default;
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;
  // Waits for queued and running work, then joins the threads.
  ~BlockingPool();

  // Starts the first thread, so a pool that cannot run anything is known
  // before any work is handed to it.
  std::expected<void, std::error_code> start();

  // Any thread. The work must not throw. Throws std::bad_alloc, with
  // nothing queued, when the work cannot be queued.
  void submit(std::function<void()> work);

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace vantile::logging::async
