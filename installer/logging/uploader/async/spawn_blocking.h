#pragma once

// co_await spawn_blocking(work): runs `work` on the current runtime's
// blocking pool and resumes the awaiting coroutine on the runtime thread
// with its result. Only from a coroutine that the runtime runs.
//
// Handing the work over may fail for want of memory: then the co_await
// throws std::bad_alloc and the work never runs. Once handed over, its end
// always reaches the runtime thread, as the pool thread's signal allocates
// nothing.

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "installer/logging/uploader/async/runtime.h"

namespace vantile::logging::async {

template <class Work>
auto spawn_blocking(Work work) {
  using Result = std::invoke_result_t<Work&>;
  static_assert(!std::is_void_v<Result>, "blocking work returns its outcome as a value");

  // Lives in the suspended coroutine's frame until the coroutine is resumed,
  // which happens only after the work is done.
  class Awaiter final : public Runtime::Signal {
   public:
    explicit Awaiter(Work work) : work_(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
      runtime_ = Runtime::current();
      awaiting_ = awaiting;
      runtime_->run_blocking([this] {
        try {
          result_.emplace(work_());
        } catch (...) {
          exception_ = std::current_exception();
        }
        // Nothing of this awaiter may be touched once it is raised.
        runtime_->raise(*this);
      });
    }
    Result await_resume() {
      if (exception_) std::rethrow_exception(exception_);
      return std::move(*result_);
    }

   private:
    void on_signal() noexcept override { awaiting_.resume(); }

    Work work_;
    Runtime* runtime_ = nullptr;
    std::coroutine_handle<> awaiting_;
    std::optional<Result> result_;
    std::exception_ptr exception_;
  };
  return Awaiter(std::move(work));
}

}  // namespace vantile::logging::async
