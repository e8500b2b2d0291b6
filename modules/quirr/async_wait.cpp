/*
 * Waits for a deployment and raises unless its extended error code is exactly S_OK, so any other
 * code raises, even one that counts as success.
 */
#include "modules/quirr/async_wait.h"

namespace quirr {

void check_deployment_result(const DeploymentOperation& operation) {
  const auto result = wait_for_async_result(operation);
  const HRESULT code = result.ExtendedErrorCode();
  if (code == S_OK) return;
  throw winrt::hresult_error(code, result.ErrorText());
}

}  // namespace quirr
