// Engine handles as the interface hands them out: entered in the ownership
// ledger under kEngineHandle while they live.
#pragma once

#include <string_view>

#include "engine/sync_engine.h"
#include "vantile_core/engine.h"

namespace vantile_core::engine {

inline constexpr std::string_view kEngineHandle = "engine";

VantileSyncEngine* to_handle(Engine* engine);

// Null for a handle that is not live, so a stale or foreign handle is
// refused instead of followed.
Engine* live_engine(VantileSyncEngine* handle);

}  // namespace vantile_core::engine
