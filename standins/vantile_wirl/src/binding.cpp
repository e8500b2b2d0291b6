/*
 * Counts live bindings and, on destruction, calls the release callback, when one is set, with the
 * binding's context.
 */
#include "binding.h"

#include "counters.h"

namespace vantile_wirl {

Binding::Binding(const WirlHandlerBinding& binding) : binding_(binding) {
  counters().bindings.fetch_add(1);
}

Binding::~Binding() {
  if (binding_.release != nullptr) binding_.release(binding_.context);
  counters().bindings.fetch_sub(1);
}

}  // namespace vantile_wirl
