// What sync_engine_create takes over from its caller: the transport server
// handle and the account object with its release function. Given back once,
// on a library thread, whatever became of the engine.
#pragma once

#include "vantile_core/engine.h"

namespace vantile_core::engine {

class Handover {
 public:
  Handover(void* account, VantileReleaseFunction release, void* server)
      : account_(account), release_(release), server_(server) {}
  Handover(Handover&& other) noexcept;
  Handover& operator=(Handover&&) = delete;
  Handover(const Handover&) = delete;
  ~Handover();  // an owner that never gave back has a bug: it gives back now

  // Frees the server, then releases the account; later calls do nothing.
  // Run it on a library thread, without holding any lock of the library.
  void give_back();

  // Runs give_back on a short-lived library thread and waits for it.
  void give_back_on_own_thread();

 private:
  void* account_;
  VantileReleaseFunction release_;
  void* server_;
};

}  // namespace vantile_core::engine
