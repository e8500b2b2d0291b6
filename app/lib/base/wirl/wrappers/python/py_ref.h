#pragma once

// Owned references, shared with the other C API modules.

#include "modules/common/py_ref.h"

namespace wirl {

using vantile::modules::PyRef;

}  // namespace wirl
