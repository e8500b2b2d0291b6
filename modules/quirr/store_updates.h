#pragma once

// Microsoft Store updates of the client. The updates fetched last are kept
// in cached_store_updates (module_globals.h) for the update requests.

#include <cstdint>

namespace quirr {

// Fetches the updates, replaces the cache and returns how many there are. A
// failed fetch keeps the previous cache.
std::uint32_t get_and_cache_ms_store_updates();
// Start a download and install of the cached updates (fetching them first
// when nothing was fetched yet) and return without waiting for it.
void ms_store_silent_update();
void ms_store_nonsilent_update(std::uint64_t window_handle);
bool can_silently_download_store_package_updates();

}  // namespace quirr
