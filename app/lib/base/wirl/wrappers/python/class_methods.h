#pragma once

// Method tables and methods on classes made at run time, shared with the
// other C API modules.

#include "modules/common/class_methods.h"

namespace wirl {

using vantile::modules::add_class_methods;
using vantile::modules::as_method;
using vantile::modules::make_module_function;

}  // namespace wirl
