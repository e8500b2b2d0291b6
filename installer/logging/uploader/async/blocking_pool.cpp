#include "installer/logging/uploader/async/blocking_pool.h"

namespace vantile::logging::async {

BlockingPool::~BlockingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::expected<void, std::error_code> BlockingPool::start() {
  std::lock_guard lock(mutex_);
  try {
    threads_.emplace_back([this] { worker_loop(); });
  } catch (const std::system_error& error) {
    return std::unexpected(error.code());
  }
  return {};
}

void BlockingPool::submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (idle_ < queue_.size() && threads_.size() < kMaxThreads) {
      // Not being able to add a thread (the system refuses one, or memory
      // runs out) only means the work waits for one of the threads already
      // running (start() made sure there is one). The work is queued by now,
      // so nothing may be thrown from here.
      try {
        threads_.emplace_back([this] { worker_loop(); });
      } catch (...) {
      }
    }
  }
  wake_.notify_one();
}

void BlockingPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, nothing left to do
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace vantile::logging::async
