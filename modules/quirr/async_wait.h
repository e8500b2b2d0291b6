#pragma once

// Blocking waits for asynchronous Windows Runtime operations.

#include <memory>

#include <windows.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Management.Deployment.h>

#include "modules/common/failure_code.h"
#include "vantile/win/unique_handle.h"

namespace quirr {

using DeploymentOperation = winrt::Windows::Foundation::IAsyncOperationWithProgress<
    winrt::Windows::Management::Deployment::DeploymentResult,
    winrt::Windows::Management::Deployment::DeploymentProgress>;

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
    if (!completed->valid()) vantile::modules::throw_last_error();
    operation.Completed([completed](auto&&, auto&&) { ::SetEvent(completed->get()); });
    ::WaitForSingleObject(completed->get(), INFINITE);
  }
  return operation.GetResults();
}

// Waits for a deployment and raises winrt::hresult_error with its extended
// error code and error text when it failed. Out of memory included: a
// deployment's failure is always an hresult_error.
void check_deployment_result(const DeploymentOperation& operation);

}  // namespace quirr
