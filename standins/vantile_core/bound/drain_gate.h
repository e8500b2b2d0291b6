// A gate that vntlog_drain passes through, which a test can hold closed to
// keep a call inside the library for as long as it needs.
#pragma once

#include <cstdint>

namespace vantile_core::bound {

// Returns at once while the gate is open; otherwise waits until it opens, or
// at most a minute, so a test that forgets the gate cannot hang the run.
void pass_drain_gate();

// Opens the gate; returns how many calls were waiting at it.
std::uint32_t open_drain_gate();

}  // namespace vantile_core::bound
