#pragma once

// co_await spawn_blocking(work): runs `work` on the current runtime's
// blocking pool and resumes the awaiting coroutine on the runtime thread
// with its result. Only from a coroutine that the runtime runs.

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

  struct Awaiter {
    Work work;
    std::optional<Result> result;
    std::exception_ptr exception;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
      Runtime* runtime = Runtime::current();
      // This awaiter lives in the suspended coroutine's frame until the
      // coroutine is resumed, which happens only after the work is done.
      runtime->run_blocking([this, runtime, awaiting] {
        try {
          result.emplace(work());
        } catch (...) {
          exception = std::current_exception();
        }
        runtime->post([awaiting] { awaiting.resume(); });
      });
    }
    Result await_resume() {
      if (exception) std::rethrow_exception(exception);
      return std::move(*result);
    }
  };
  return Awaiter{std::move(work), std::nullopt, nullptr};
}

}  // namespace vantile::logging::async
