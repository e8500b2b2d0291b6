// What the stand-in has handed out and not yet been given back, by kind.
// Both halves of the library enter their handles and buffers here, so a test
// can ask at the end of a run whether anything leaked or was freed twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantile_core::ledger {

// Enters `address` as live under `kind`. Entering an address that is already
// live (the allocator cannot hand it out twice) is recorded as a fault.
void enter(std::string_view kind, const void* address);

// Takes `address` back. False, with a fault recorded naming `function`, when it
// is not live under `kind`: the caller must then leave the memory alone.
[[nodiscard]] bool take_back(std::string_view kind, const void* address,
                             std::string_view function);

[[nodiscard]] bool is_live(std::string_view kind, const void* address);

std::uint64_t live_count(std::string_view kind);
std::uint64_t live_count_all();

std::vector<std::string> faults();
void clear_faults();

}  // namespace vantile_core::ledger
