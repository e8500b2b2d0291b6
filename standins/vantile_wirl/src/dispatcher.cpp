#include "dispatcher.h"

#include <pthread.h>

#include <algorithm>

#include "counters.h"

namespace vantile_wirl {

std::shared_ptr<Dispatcher> Dispatcher::start(const std::string& name, int thread_count) {
  std::shared_ptr<Dispatcher> dispatcher(new Dispatcher());
  for (int i = 0; i < thread_count; ++i) {
    counters().threads.fetch_add(1);
    // Each thread keeps the dispatcher alive until it ends, so a stopped
    // dispatcher whose threads were let go is freed by its last thread.
    dispatcher->threads_.emplace_back([self = dispatcher, name] {
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      self->run();
      counters().threads.fetch_sub(1);
    });
  }
  return dispatcher;
}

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
      wake_.notify_one();
      return;
    }
  }
  // Dropped outside the lock: destroying a task may run a release callback.
}

void Dispatcher::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void Dispatcher::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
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
