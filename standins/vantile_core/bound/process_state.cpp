#include "bound/process_state.h"

#include "bound/callback_thread.h"
#include "bound/drain_gate.h"
#include "bound/journal.h"
#include "vantile_core/bound_hooks.h"

namespace vantile_core::bound {

// Never destroyed: callback threads may still reach it while the process ends.
ProcessState& process_state() {
  static ProcessState* state = new ProcessState;
  return *state;
}

}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void vantile_core_test_reset_state(void) {
  ProcessState& state = process_state();
  {
    std::lock_guard lock(state.mutex);
    state.current_context = nullptr;
    state.installing_apps.clear();
  }
  state.monitored = true;
  state.machine_id_flag = false;
  set_callbacks_on_own_thread(true);
  open_drain_gate();
  clear_journal();
}
