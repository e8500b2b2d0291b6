#pragma once

// The blocking wait for an asynchronous Windows Runtime operation, shared by
// the modules that start such operations.

#include <memory>

#include <windows.h>
#include <winrt/Windows.Foundation.h>

#include "modules/common/failure_code.h"
#include "vantile/win/unique_handle.h"

namespace vantile::modules {

// Blocks the calling thread until the operation (with or without progress)
// has completed and returns its result; a failed or canceled operation
// raises winrt::hresult_error with its code. The GIL stays held: no other
// Python thread runs during the wait.
template <class Operation>
auto wait_for_async_result(const Operation& operation) {
  if (operation.Status() == winrt::Windows::Foundation::AsyncStatus::Started) {
    // The handler owns the event, so a handler that runs after this waiter
    // has gone still sets a valid event.
    auto completed = std::make_shared<vantile::win::UniqueHandle>(
        ::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!completed->valid()) throw_last_error();
    operation.Completed([completed](auto&&, auto&&) { ::SetEvent(completed->get()); });
    ::WaitForSingleObject(completed->get(), INFINITE);
  }
  return operation.GetResults();
}

}  // namespace vantile::modules
