#pragma once

#include <cstdint>

#include <pybind11/pybind11.h>

namespace placemark {

// The module's own numbering; registration maps it onto the platform's
// (FULL to Full = 2, PROGRESSIVE to Progressive = 1).
enum class HydrationPolicy : std::int32_t {
  FULL = 0,
  PROGRESSIVE = 1,
};

// HydrationPolicy with FULL and PROGRESSIVE as attributes of the enumeration
// only, not of the module.
void register_hydration_policy(pybind11::module_& module);

}  // namespace placemark
