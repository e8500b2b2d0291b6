/*
 * Implements the shared state of one asynchronous operation. A mutex guards the status, the error
 * and the stored handler; complete moves the status out of Started only once and calls the handler
 * outside the lock, while set_completed_handler either stores the handler or, after completion,
 * runs it at once.
 */
#include <utility>

#include "winrt/base.h"
#include "world.h"

namespace windows_standin {

namespace {
// The runtime's answer to a second Completed handler.
constexpr HRESULT kIllegalDelegateAssignment = static_cast<HRESULT>(0x80000018);
// GetResults of a canceled operation.
constexpr HRESULT kCanceled = static_cast<HRESULT>(0x800704C7);
}  // namespace

AsyncState::AsyncState(std::wstring name) : name_(std::move(name)) {}
AsyncState::~AsyncState() = default;

AsyncState::Status AsyncState::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void AsyncState::set_completed_handler(std::function<void(Status)> handler) {
  std::unique_lock lock(mutex_);
  // handler_set_ is never cleared, so a second assignment throws even after the first handler has
  // run.
  if (handler_set_) throw_projection_error(kIllegalDelegateAssignment);
  handler_set_ = true;
  if (status_ == Status::Started) {
    handler_ = std::move(handler);
    return;
  }
  const Status status = status_;
  lock.unlock();
  handler(status);
}

void AsyncState::check_results() const {
  std::lock_guard lock(mutex_);
  switch (status_) {
    case Status::Started:
      throw_projection_error(E_ILLEGAL_METHOD_CALL);
    case Status::Canceled:
      // A cancellation completed with no error code still reports a failure, using kCanceled.
      throw_projection_error(error_ ? error_ : kCanceled);
    case Status::Error:
      throw_projection_error(error_);
    case Status::Completed:
      return;
  }
}

void AsyncState::complete(Status status, HRESULT error) {
  std::function<void(Status)> handler;
  {
    std::lock_guard lock(mutex_);
    // Later completions are ignored, so the first status and error stay.
    if (status_ != Status::Started) return;
    status_ = status;
    error_ = error;
    handler = std::move(handler_);
    handler_ = nullptr;
  }
  if (handler) handler(status);
}

}  // namespace windows_standin
