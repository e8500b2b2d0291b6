#pragma once

// Blocking waits for asynchronous Windows Runtime operations.

#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Management.Deployment.h>

#include "modules/common/async_wait.h"

namespace quirr {

using DeploymentOperation = winrt::Windows::Foundation::IAsyncOperationWithProgress<
    winrt::Windows::Management::Deployment::DeploymentResult,
    winrt::Windows::Management::Deployment::DeploymentProgress>;

using vantile::modules::wait_for_async_result;

// Waits for a deployment and raises winrt::hresult_error with its extended
// error code and error text when it failed. Out of memory included: a
// deployment's failure is always an hresult_error.
void check_deployment_result(const DeploymentOperation& operation);

}  // namespace quirr
