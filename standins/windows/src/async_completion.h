#pragma once

// Completion of asynchronous operations: before the call that starts one
// returns it, or on the stand-in's completion thread after a delay, as the
// test chose (CompletionMode).

#include <functional>
#include <memory>
#include <string>

#include "winrt/base.h"
#include "world.h"

namespace windows_standin {

void start_completion(std::shared_ptr<AsyncState> state,
                      winrt::Windows::Foundation::AsyncStatus status, HRESULT error);

// Returns once every completion started so far has run, its handler
// included.
void wait_for_completions();

// Starts an operation named after its call. It completes with status Error
// or Canceled when the fault a test set for the call says so; otherwise with
// the result that make_result gives, which receives that fault (a
// deployment outcome) or null.
template <class TResult>
std::shared_ptr<AsyncResultState<TResult>> start_operation(
    const std::wstring& name, const std::optional<Fault>& fault,
    const std::function<TResult(const Fault*)>& make_result) {
  using winrt::Windows::Foundation::AsyncStatus;
  auto state = std::make_shared<AsyncResultState<TResult>>(name);
  AsyncStatus status = AsyncStatus::Completed;
  HRESULT error = S_OK;
  if (fault && fault->kind == FaultKind::operation_error) {
    status = AsyncStatus::Error;
    error = fault->code;
  } else if (fault && fault->kind == FaultKind::operation_canceled) {
    status = AsyncStatus::Canceled;
    error = fault->code;
  } else {
    state->result = make_result(fault ? &*fault : nullptr);
  }
  start_completion(state, status, error);
  return state;
}

}  // namespace windows_standin
