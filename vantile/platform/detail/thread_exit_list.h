#pragma once

#include <utility>
#include <vector>

namespace vantile::platform::detail {

// The cleanups of one thread, run last first. Cleanups may add more while it
// runs; those run as well.
class ThreadExitList {
 public:
  void add(void (*cleanup)(void*), void* argument) { entries_.emplace_back(cleanup, argument); }
  void run_all() {
    while (!entries_.empty()) {
      const auto [cleanup, argument] = entries_.back();
      entries_.pop_back();
      cleanup(argument);
    }
  }

 private:
  std::vector<std::pair<void (*)(void*), void*>> entries_;
};

}  // namespace vantile::platform::detail
