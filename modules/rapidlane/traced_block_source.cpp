/*
 * Wraps the system block source so that each block it maps or allocates is registered with
 * tracemalloc under one domain, and unregistered before it is released, so pool memory shows up in
 * Python memory traces.
 */
#include "traced_block_source.h"

#include <cstdint>

// Python 3.11's tracemalloc.h declares these without C linkage, so this file
// declares them itself and stays clear of Python.h.
extern "C" int PyTraceMalloc_Track(unsigned int domain, std::uintptr_t ptr, std::size_t size);
extern "C" int PyTraceMalloc_Untrack(unsigned int domain, std::uintptr_t ptr);

namespace rapidlane {
namespace {

constexpr unsigned int kTraceDomain = 0x726c616e;
const BlockSource system_memory = system_block_source();

// Only a successful allocation is tracked; nullptr passes through unchanged, so the pool still
// sees the failure and can fall back.
void* traced(void* start, std::size_t size) {
  if (start) PyTraceMalloc_Track(kTraceDomain, reinterpret_cast<std::uintptr_t>(start), size);
  return start;
}

void untrace(void* start) { PyTraceMalloc_Untrack(kTraceDomain, reinterpret_cast<std::uintptr_t>(start)); }

void* map_pages(std::size_t size) { return traced(system_memory.map_pages(size), size); }

// Untracks first, so the address is no longer recorded once the system may reuse it.
void unmap_pages(void* start, std::size_t size) {
  untrace(start);
  system_memory.unmap_pages(start, size);
}

void* heap_alloc(std::size_t size) { return traced(system_memory.heap_alloc(size), size); }

void heap_free(void* start) {
  untrace(start);
  system_memory.heap_free(start);
}

}  // namespace

// Blocks and sizes are those of the system source; only tracking is added.
BlockSource traced_block_source() { return {map_pages, unmap_pages, heap_alloc, heap_free}; }

}  // namespace rapidlane
