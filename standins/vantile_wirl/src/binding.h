#pragma once

// A registered handler binding. Shared by every task that may still call it;
// the last owner to let go calls its release exactly once. Never drop the
// last reference while holding a library lock: release may wait for the
// caller's interpreter lock.

#include "vantile_wirl.h"

namespace vantile_wirl {

class Binding {
 public:
  explicit Binding(const WirlHandlerBinding& binding);
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding();

  void* context() const { return binding_.context; }
  WirlInvalidationCallback invalidation() const { return binding_.callback.invalidation; }
  WirlUnaryHandlerCallback unary() const { return binding_.callback.unary; }

 private:
  WirlHandlerBinding binding_;
};

}  // namespace vantile_wirl
