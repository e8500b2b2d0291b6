#pragma once

#include <pybind11/pybind11.h>

namespace placemark {

// The module's 12 functions, in their registration order, with their
// keyword names, defaults and docstrings.
void register_placemark_functions(pybind11::module_& module);

}  // namespace placemark
