/*
 * Exposes HydrationPolicy to Python with the members FULL (0) and PROGRESSIVE (1).
 */
#include "modules/placemark/hydration_policy.h"

namespace placemark {

void register_hydration_policy(pybind11::module_& module) {
  pybind11::enum_<HydrationPolicy>(module, "HydrationPolicy")
      .value("FULL", HydrationPolicy::FULL)
      .value("PROGRESSIVE", HydrationPolicy::PROGRESSIVE);
}

}  // namespace placemark
