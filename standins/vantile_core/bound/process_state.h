// What the library keeps for the whole process rather than per context.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {

struct ProcessState {
  std::mutex mutex;  // guards the members that are not atomic
  void* current_context = nullptr;
  std::set<std::string> installing_apps;

  std::atomic<bool> monitored{true};
  std::atomic<bool> machine_id_flag{false};
};

ProcessState& process_state();

}  // namespace vantile_core::bound
