#pragma once

// The update check through the updater's COM automation object.

#include <cstdint>
#include <ostream>

#include "update_proxy/update_check_request.h"

namespace vantile::update_proxy {

// Creates the updater's web-update object as a local server and calls its
// requestUpdateCheck(app_id, vantile_data). Returns 0 when the call succeeded
// (whatever success code it gave), else the first failing HRESULT; every step
// and failure is written to `out`. Leaves COM initialized on this thread and
// the object referenced: the process ends right after.
std::int32_t run_update_check(UpdateCheckRequest request, std::wostream& out);

}  // namespace vantile::update_proxy
