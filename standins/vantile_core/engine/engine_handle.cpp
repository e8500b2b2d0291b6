/*
 * Turns Engine pointers into interface handles and back. live_engine asks the ownership ledger
 * first, so a handle converts only while it is entered under kEngineHandle and not yet taken back.
 */
#include "engine/engine_handle.h"

#include "ledger/ownership_ledger.h"

namespace vantile_core::engine {

VantileSyncEngine* to_handle(Engine* engine) { return reinterpret_cast<VantileSyncEngine*>(engine); }

Engine* live_engine(VantileSyncEngine* handle) {
  // A handle that is null, already destroyed or never handed out gives null, and callers treat
  // that as a bad argument or a no-op.
  if (handle == nullptr || !ledger::is_live(kEngineHandle, handle)) return nullptr;
  return reinterpret_cast<Engine*>(handle);
}

}  // namespace vantile_core::engine
