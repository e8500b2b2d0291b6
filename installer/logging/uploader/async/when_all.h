#pragma once

// when_all: runs tasks side by side on the current thread (each runs until
// it suspends, then the next starts) and completes once every one of them
// has completed. Completion order is whatever order the tasks finish in.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "installer/logging/uploader/async/task.h"

namespace vantile::logging::async {
namespace detail {

// A coroutine that starts at once and frees itself when it ends.
struct Detached {
  struct promise_type {
    Detached get_return_object() const noexcept { return {}; }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { std::terminate(); }
  };
};

struct JoinState {
  std::size_t remaining = 0;
  std::coroutine_handle<> waiter;
  std::exception_ptr first_error;
};

inline Detached run_joined(Task<void> task, JoinState& state) {
  try {
    co_await std::move(task);
  } catch (...) {
    if (!state.first_error) state.first_error = std::current_exception();
  }
  // Nothing of this frame may be touched after the waiter runs: it owns
  // `state` and may finish before resume() returns.
  if (--state.remaining == 0) state.waiter.resume();
}

}  // namespace detail

// The first exception of a task (or of starting one) is rethrown once all
// tasks have ended.
inline Task<void> when_all(std::vector<Task<void>> tasks) {
  if (tasks.empty()) co_return;
  // One count more than there are tasks, held while they are being started,
  // so a task that finishes at once cannot resume us before we suspended.
  detail::JoinState state{tasks.size() + 1, {}, {}};
  struct StartAll {
    detail::JoinState& state;
    std::vector<Task<void>>& tasks;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> self) noexcept {
      state.waiter = self;
      for (Task<void>& task : tasks) {
        try {
          detail::run_joined(std::move(task), state);
        } catch (...) {
          // Starting it needs memory for its frame. A task that cannot be
          // started has ended with that failure (it stays in `tasks`, never
          // run), and the others go on.
          if (!state.first_error) state.first_error = std::current_exception();
          --state.remaining;
        }
      }
      return --state.remaining != 0;
    }
    void await_resume() const noexcept {}
  };
  co_await StartAll{state, tasks};
  if (state.first_error) std::rethrow_exception(state.first_error);
}

}  // namespace vantile::logging::async
