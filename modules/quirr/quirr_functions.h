#pragma once

#include <pybind11/pybind11.h>

namespace quirr {

// The module's 19 functions, in their registration order, with their
// docstrings. Arguments are positional only.
void register_quirr_functions(pybind11::module_& module);

}  // namespace quirr
