#include "counters.h"

namespace vantile_wirl {

Counters& counters() {
  // Never destroyed: library threads may still count while the process exits.
  static auto* instance = new Counters();
  return *instance;
}

}  // namespace vantile_wirl
