#include "dispatcher.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "counters.h"
#include "spin.h"

namespace vantile_wirl {
namespace {

constexpr auto kIdleSpin = std::chrono::microseconds(100);

thread_local bool t_library_thread = false;

}  // namespace

std::shared_ptr<Dispatcher> Dispatcher::start(const std::string& name, int thread_count) {
  std::shared_ptr<Dispatcher> dispatcher(new Dispatcher());
  for (int i = 0; i < thread_count; ++i) {
    counters().threads.fetch_add(1);
    // Each thread keeps the dispatcher alive until it ends, so a stopped
    // dispatcher whose threads were let go is freed by its last thread.
    dispatcher->threads_.emplace_back([self = dispatcher, name] {
      t_library_thread = true;
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      self->run();
      counters().threads.fetch_sub(1);
    });
  }
  return dispatcher;
}

bool Dispatcher::on_library_thread() { return t_library_thread; }

Dispatcher::~Dispatcher() {
  // Only reached once every thread has dropped its reference, so each one is
  // ending; the last of them may be the one destroying this.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.detach();
  }
}

void Dispatcher::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      tasks_.push_back(std::move(task));
      queued_.store(tasks_.size(), std::memory_order_release);
      if (sleepers_ > 0) wake_.notify_one();
      return;
    }
  }
  // Dropped outside the lock: destroying a task may run a release callback.
}

void Dispatcher::spin_for_work() const {
  spin_until(
      [&] {
        return queued_.load(std::memory_order_acquire) != 0 ||
               stopping_seen_.load(std::memory_order_acquire);
      },
      kIdleSpin);
}

void Dispatcher::run() {
  for (;;) {
    spin_for_work();
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++sleepers_;
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      --sleepers_;
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      queued_.store(tasks_.size(), std::memory_order_release);
    }
    task();
  }
}

void Dispatcher::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  stopping_seen_.store(true, std::memory_order_release);
  wake_.notify_all();
}

bool Dispatcher::on_own_thread() const {
  auto me = std::this_thread::get_id();
  return std::any_of(threads_.begin(), threads_.end(),
                     [&](const std::thread& t) { return t.get_id() == me; });
}

void Dispatcher::stop_and_join() {
  stop();
  bool own = on_own_thread();
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    if (own) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

}  // namespace vantile_wirl
