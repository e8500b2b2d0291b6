#pragma once

#include "block_memory.h"

namespace rapidlane {

// The system's block memory, with every block reported to tracemalloc under
// a domain of its own, so that memory measurements see pool objects like any
// other allocation.
BlockSource traced_block_source();

}  // namespace rapidlane
